// Which pages that could not be read are the portal's failure rather than the
// page's own: a portal that is down, busy or blocking us may answer later, a
// page that is gone will not. This is the one place that tells them apart.
#pragma once

#include "common/download_failure.h"

namespace kel {

// 403 answers in a row from which on they are a block of the portal, not
// members-only pages.
inline constexpr int BlockAfterForbiddenInARow = 5;

// Watches the pages of a run in the order they are fetched.
class PortalFailureWatch {
public:
    // Notes one fetched page (`failure` None for a page that was read). Returns
    // whether a page that could not be read is a portal failure: no response,
    // a momentary status (408, 429, 500, 502, 503, 504), or a 403 that makes
    // BlockAfterForbiddenInARow in a row. A 404, a 410 and any other status
    // are the page's own failure.
    bool Note(DownloadFailure failure, long httpStatus);

    // How many 403 answers came in a row up to the last page noted: when Note
    // has just returned true for the block's first full count, the pages
    // before it in the row are portal failures too.
    int ForbiddenInARow() const { return forbiddenInARow_; }

private:
    int forbiddenInARow_ = 0;
};

}  // namespace kel

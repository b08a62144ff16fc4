// The fixed pauses after each download, kept in one place.
#pragma once

#include <string>

#include "common/timer.h"

namespace kel {

enum class PageKind {
    Listing,    // listing and search pages: 300 ms
    Detail,     // salon and clinic detail pages: 500 ms
    Telephone,  // telephone sub-pages: 300 ms
};

int PauseMilliseconds(PageKind kind);

// Waits the pause for `kind` after a download of `url`, on `timer` (whose test
// pause shortens it for a URL on this machine).
void PauseAfterDownload(PageKind kind, const std::string& url, const Timer& timer);

}  // namespace kel

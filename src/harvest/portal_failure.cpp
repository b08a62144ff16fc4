/*
 * Judges each page result with one counter of 403s in a row, which any other result, even a stop,
 * sets back to zero.
 */
#include "harvest/portal_failure.h"

namespace kel {

bool PortalFailureWatch::Note(DownloadFailure failure, long httpStatus) {
    const bool forbidden = failure == DownloadFailure::HttpStatus && httpStatus == 403;
    forbiddenInARow_ = forbidden ? forbiddenInARow_ + 1 : 0;
    if (failure == DownloadFailure::None || failure == DownloadFailure::Stopped) return false;
    // The fourth 403 still returns false, the fifth true.
    if (forbidden) return forbiddenInARow_ >= BlockAfterForbiddenInARow;
    return IsTransient(failure, httpStatus);
}

}  // namespace kel

/*
 * Chooses a pause by page kind and sleeps it after a download, less when the timer's PauseMs
 * setting shortens it for that URL.
 */
#include "net/pacing.h"

namespace kel {

int PauseMilliseconds(PageKind kind) {
    switch (kind) {
        case PageKind::Detail:
            return 500;
        case PageKind::Listing:
        case PageKind::Telephone:
            break;
    }
    return 300;
}

void PauseAfterDownload(PageKind kind, const std::string& url, const Timer& timer) {
    // The nullptr stands where the retry wait passes its stop request.
    timer.Sleep(
        Shortened(std::chrono::milliseconds(PauseMilliseconds(kind)), timer.Waits.PauseMs, url),
        nullptr);
}

}  // namespace kel

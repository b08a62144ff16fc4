#include "net/pacing.h"

#include <algorithm>
#include <chrono>
#include <thread>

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

void PauseAfterDownload(PageKind kind, const std::string& url) {
    long milliseconds = PauseMilliseconds(kind);
    // Tests against the sample portal may shorten the pause, never lengthen it.
    if (const auto shortened = LoopbackTestSetting("KELMORA_TEST_PAUSE_MS", url))
        milliseconds = std::min(milliseconds, *shortened);
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

}  // namespace kel

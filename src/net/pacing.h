// The fixed pauses after each download, kept in one place.
#pragma once

#include <string>

#include "common/loopback_setting.h"

namespace kel {

enum class PageKind {
    Listing,    // listing and search pages: 300 ms
    Detail,     // salon and clinic detail pages: 500 ms
    Telephone,  // telephone sub-pages: 300 ms
};

int PauseMilliseconds(PageKind kind);

// Waits the pause for `kind` after a download of `url`. Tests may shorten it with
// the environment variable KELMORA_TEST_PAUSE_MS, which is honoured only for
// URLs on 127.0.0.1 or localhost, never for a real portal.
void PauseAfterDownload(PageKind kind, const std::string& url);

}  // namespace kel

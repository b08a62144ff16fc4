// The fixed pauses after each download, kept in one place.
#pragma once

#include <optional>
#include <string>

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

// Whether `url`'s host is 127.0.0.1 or localhost. A URL with user information
// ("user@host") or anything but a port after the host is never loopback.
bool IsLoopbackUrl(const std::string& url);

// The test seam behind the shortened waits: the non-negative integer in the
// environment variable `variable`, but only when `url` is a loopback URL.
std::optional<long> LoopbackTestSetting(const char* variable, const std::string& url);

}  // namespace kel

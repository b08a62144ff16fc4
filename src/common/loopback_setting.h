// The test seams of the waits: settings from the environment that only a URL on
// this machine honours, never a real portal.
#pragma once

#include <optional>
#include <string>

namespace kel {

// Whether `url`'s host is 127.0.0.1 or localhost. A URL with user information
// ("user@host") or anything but a port after the host is never loopback.
bool IsLoopbackUrl(const std::string& url);

// The non-negative integer in the environment variable `variable`, but only
// when `url` is a loopback URL.
std::optional<long> LoopbackTestSetting(const char* variable, const std::string& url);

}  // namespace kel

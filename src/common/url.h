// Small helpers for the portal's absolute URLs.
#pragma once

#include <optional>
#include <string_view>

namespace kel {

// What follows "http://" or "https://" in `url` (host, port, path, ...), or
// nothing when `url` has neither scheme.
inline std::optional<std::string_view> AfterHttpScheme(std::string_view url) {
    for (const std::string_view scheme : {"https://", "http://"})
        if (url.starts_with(scheme)) return url.substr(scheme.size());
    return std::nullopt;
}

}  // namespace kel

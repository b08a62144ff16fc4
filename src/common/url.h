// Small helpers for the portal's URLs.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kel {

// What follows "http://" or "https://" in `url` (host, port, path, ...), or
// nothing when `url` has neither scheme.
inline std::optional<std::string_view> AfterHttpScheme(std::string_view url) {
    for (const std::string_view scheme : {"https://", "http://"})
        if (url.starts_with(scheme)) return url.substr(scheme.size());
    return std::nullopt;
}

// Whether `reference` (an href as written) names its scheme ("https:",
// "javascript:") or its host ("//host/..."): a link that says where it leads
// rather than a path on the page's own site.
bool IsAbsoluteReference(std::string_view reference);

// The http or https URL that the link `reference` (absolute, scheme-relative,
// root-relative or relative, as written in an href with its entities already
// decoded) points to from the page at `pageUrl`, with "." and ".." segments
// resolved and without its fragment. Nothing when `reference` has another scheme
// or `pageUrl` is not an http or https URL.
std::optional<std::string> ResolveUrl(std::string_view pageUrl, std::string_view reference);

// `url` with every byte outside ASCII percent-encoded (a URL as its UTF-8
// bytes are sent).
std::string PercentEncodeNonAscii(std::string_view url);

// `url` when it lies on the site `siteBase` (same host and port, letters without
// case; http or https), rewritten to https as the portal's links are fetched;
// nothing for a URL on any other site.
std::optional<std::string> OnSiteAsHttps(std::string_view url, std::string_view siteBase);

}  // namespace kel

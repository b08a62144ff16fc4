/*
 * Handles URLs as plain text: nothing is percent-decoded. ResolveUrl trims an href, cuts its
 * fragment, completes it with the parts of the page URL it lacks, and only then cleans the path of
 * dot segments, leaving the query alone. OnSiteAsHttps compares whole authorities. The helpers
 * pass views into the caller's text, while the public functions that build a URL return strings of
 * their own.
 */
#include "common/url.h"

#include <algorithm>
#include <vector>

namespace kel {

namespace {

bool IsHttpScheme(std::string_view url) { return AfterHttpScheme(url).has_value(); }

// Whether `reference` starts with a scheme ("mailto:", "javascript:", "https:").
bool HasScheme(std::string_view reference) {
    const std::size_t colon = reference.find(':');
    if (colon == std::string_view::npos || colon == 0) return false;
    const auto schemeChar = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '+' || c == '-' || c == '.';
    };
    // The scheme has at least one character here, so scheme[0] exists. A path such as "a/b:c"
    // fails because "/" is no scheme character, and "1:30" because of its leading digit.
    const std::string_view scheme = reference.substr(0, colon);
    return std::all_of(scheme.begin(), scheme.end(), schemeChar) &&
           !(scheme[0] >= '0' && scheme[0] <= '9');
}

// The path with its "." and ".." segments taken out; it starts with "/".
std::string RemoveDotSegments(std::string_view path) {
    std::vector<std::string_view> kept;
    std::size_t pos = 1;  // after the leading "/"
    bool endsAsFolder = false;
    // The "<=" lets a path that ends in "/" yield a last, empty segment, which keeps the final
    // slash: "/a/" gives "a" and "", joined again as "/a/".
    while (pos <= path.size()) {
        std::size_t slash = path.find('/', pos);
        if (slash == std::string_view::npos) slash = path.size();
        const std::string_view segment = path.substr(pos, slash - pos);
        const bool last = slash == path.size();
        if (segment == "..") {
            // A ".." at the root has nothing to remove and is dropped: "/../a" becomes "/a".
            if (!kept.empty()) kept.pop_back();
            endsAsFolder = last;
        } else if (segment == ".") {
            endsAsFolder = last;
        } else {
            kept.push_back(segment);
            endsAsFolder = false;
        }
        pos = slash + 1;
    }
    std::string result;
    for (const std::string_view segment : kept) {
        result += '/';
        result += segment;
    }
    // A final "." or ".." names a folder, so "/a/b/.." becomes "/a/", not "/a".
    if (endsAsFolder || result.empty()) result += '/';
    return result;
}

// "scheme://authority" and the rest ("/path?query") of an http or https URL.
std::pair<std::string_view, std::string_view> SplitOrigin(std::string_view url) {
    // The caller must have checked the scheme with IsHttpScheme; the optional is dereferenced
    // without a test.
    const std::string_view afterScheme = *AfterHttpScheme(url);
    const std::size_t schemeLength = url.size() - afterScheme.size();
    // A URL with nothing after the authority gives npos, which min turns into the length, leaving
    // the rest empty.
    const std::size_t end = std::min(afterScheme.find_first_of("/?#"), afterScheme.size());
    return {url.substr(0, schemeLength + end), url.substr(schemeLength + end)};
}

std::string LowerAscii(std::string_view text) {
    std::string lower(text);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return lower;
}

}  // namespace

bool IsAbsoluteReference(std::string_view reference) {
    const std::size_t first = reference.find_first_not_of(" \t\r\n\f");
    if (first == std::string_view::npos) return false;
    reference = reference.substr(first);
    return reference.starts_with("//") || HasScheme(reference);
}

std::optional<std::string> ResolveUrl(std::string_view pageUrl, std::string_view reference) {
    if (!IsHttpScheme(pageUrl)) return std::nullopt;
    // Whitespace around an href is not part of it; the fragment never reaches the server.
    const std::size_t first = reference.find_first_not_of(" \t\r\n\f");
    // A blank href becomes the empty reference, since substr(npos) would throw; on the next line
    // npos + 1 wraps to 0 and keeps it empty.
    reference = first == std::string_view::npos ? std::string_view() : reference.substr(first);
    reference = reference.substr(0, reference.find_last_not_of(" \t\r\n\f") + 1);
    reference = reference.substr(0, reference.find('#'));

    std::string target;
    if (HasScheme(reference)) {
        // Scheme names ignore letter case.
        const std::size_t colon = reference.find(':');
        target = LowerAscii(reference.substr(0, colon)) + std::string(reference.substr(colon));
        if (!IsHttpScheme(target)) return std::nullopt;
    } else {
        // The page's fragment goes first, as a "?" or "/" inside it would mislead the searches
        // below.
        const auto [origin, rest] = SplitOrigin(pageUrl.substr(0, pageUrl.find('#')));
        const std::string_view pagePath = rest.substr(0, rest.find('?'));
        // "//" must be tested before "/", which it also starts with. An empty reference keeps the
        // page's query, while "?p=2" replaces it.
        if (reference.starts_with("//"))
            target = std::string(origin.substr(0, origin.find("//"))) + std::string(reference);
        else if (reference.starts_with("/"))
            target = std::string(origin) + std::string(reference);
        else if (reference.empty() || reference.starts_with("?"))
            target = std::string(origin) + std::string(pagePath.empty() ? "/" : pagePath) +
                     std::string(reference.empty() ? rest.substr(pagePath.size()) : reference);
        else {
            // From "/a/b" the reference "c" leads to "/a/c"; a page URL without a path counts as
            // "/".
            const std::size_t slash = pagePath.rfind('/');
            const std::string_view folder =
                slash == std::string_view::npos ? "/" : pagePath.substr(0, slash + 1);
            target = std::string(origin) + std::string(folder) + std::string(reference);
        }
    }
    const auto [origin, rest] = SplitOrigin(target);
    const std::size_t query = rest.find('?');
    const std::string_view path = rest.substr(0, query);
    return std::string(origin) + RemoveDotSegments(path.empty() ? "/" : path) +
           std::string(query == std::string_view::npos ? "" : rest.substr(query));
}

std::string PercentEncodeNonAscii(std::string_view url) {
    static constexpr char Hex[] = "0123456789ABCDEF";
    std::string encoded;
    for (const char c : url) {
        // char may be signed, and a negative value would index outside Hex. An existing "%" is
        // ASCII and stays, so encoded parts are not encoded twice.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            encoded += c;
        } else {
            encoded += '%';
            encoded += Hex[byte >> 4];
            encoded += Hex[byte & 0x0F];
        }
    }
    return encoded;
}

std::optional<std::string> OnSiteAsHttps(std::string_view url, std::string_view siteBase) {
    const std::optional<std::string_view> rest = AfterHttpScheme(url);
    const std::optional<std::string_view> site = AfterHttpScheme(siteBase);
    if (!rest || !site) return std::nullopt;
    const std::string_view authority = rest->substr(0, rest->find_first_of("/?#"));
    const std::string_view siteAuthority = site->substr(0, site->find_first_of("/?#"));
    // The port is part of the comparison as written: "h:443" and "h" differ.
    if (LowerAscii(authority) != LowerAscii(siteAuthority)) return std::nullopt;
    return "https://" + std::string(*rest);
}

}  // namespace kel

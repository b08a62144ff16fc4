#include "common/loopback_setting.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string_view>

#include "common/url.h"
#include "platform/ascii_case.h"

namespace kel {

bool IsLoopbackUrl(const std::string& url) {
    const std::optional<std::string_view> rest = AfterHttpScheme(url);
    if (!rest) return false;
    const std::string_view authority = rest->substr(0, rest->find_first_of("/?#"));
    if (authority.find('@') != authority.npos) return false;
    const size_t colon = authority.find(':');
    const std::string_view host = authority.substr(0, colon);
    if (colon != authority.npos) {
        const std::string_view port = authority.substr(colon + 1);
        // A colon must be followed by digits only, so "localhost:8080" passes while "localhost:"
        // does not.
        if (port.empty() ||
            !std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return false;
    }
    return host == "127.0.0.1" || EqualsIgnoringAsciiCase(host, "localhost");
}

std::optional<long> LoopbackTestSetting(const char* variable, const std::string& url) {
    const char* text = std::getenv(variable);
    if (text == nullptr || *text == '\0' || !IsLoopbackUrl(url)) return std::nullopt;
    char* end = nullptr;
    // strtol signals overflow through errno but never clears it, so an old error would reject a
    // good number.
    errno = 0;
    const long value = std::strtol(text, &end, 10);
    // Trailing text is refused too: "250ms" stops at "m".
    if (errno != 0 || *end != '\0' || value < 0) return std::nullopt;
    return value;
}

}  // namespace kel

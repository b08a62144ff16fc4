#include "common/html_entities.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "common/cp932.h"

namespace kel {

namespace {

struct NamedReference {
    std::string_view Name;  // without its ";"
    char32_t First;
    char32_t Second;  // 0 when the name stands for one code point
    bool Legacy;      // also read without the ";"
};
constexpr NamedReference kNamed[] = {
#include "html_entities.inc"
};
constexpr std::size_t kLongestName = 31;

// The numeric references 0x80..0x9F stand for the windows-1252 characters of
// those bytes, as browsers read them; 0 leaves the code point as it is.
constexpr std::array<char16_t, 32> kWindows1252 = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

bool IsAlnum(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

const NamedReference* FindNamed(std::string_view name) {
    const auto* end = std::end(kNamed);
    const auto* found =
        std::lower_bound(std::begin(kNamed), end, name,
                         [](const NamedReference& r, std::string_view n) { return r.Name < n; });
    return found != end && found->Name == name ? found : nullptr;
}

// Appends a decoded code point as the value shows it.
void AppendDecoded(std::string& out, char32_t cp) {
    if (cp < 0x20 || cp == 0x7F || cp == 0xA0) cp = U' ';
    if (cp < 0x10000) {
        cp932::AppendUtf8(out, cp);
        return;
    }
    out += static_cast<char>(0xF0 | cp >> 18);
    out += static_cast<char>(0x80 | (cp >> 12 & 0x3F));
    out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
}

// A numeric reference at text[pos] ("&#"); returns its length, 0 when there
// is none (no digits).
std::size_t DecodeNumeric(std::string_view text, std::size_t pos, std::string& out) {
    std::size_t at = pos + 2;
    const bool hex = at < text.size() && (text[at] == 'x' || text[at] == 'X');
    if (hex) ++at;
    const std::size_t digitsStart = at;
    std::uint32_t value = 0;
    for (; at < text.size(); ++at) {
        const char c = text[at];
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (hex && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (hex && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            break;
        value = std::min<std::uint32_t>(value * (hex ? 16 : 10) + digit, 0x110000);
    }
    if (at == digitsStart) return 0;
    if (at < text.size() && text[at] == ';') ++at;
    char32_t cp = value;
    if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        cp = 0xFFFD;
    else if (cp >= 0x80 && cp <= 0x9F && kWindows1252[cp - 0x80] != 0)
        cp = kWindows1252[cp - 0x80];
    AppendDecoded(out, cp);
    return at - pos;
}

// A named reference at text[pos] ("&" and a letter or digit); returns its
// length, 0 when it names nothing.
std::size_t DecodeNamed(std::string_view text, std::size_t pos, std::string& out) {
    std::size_t end = pos + 1;
    while (end < text.size() && end - pos - 1 < kLongestName && IsAlnum(text[end])) ++end;
    const std::string_view name = text.substr(pos + 1, end - pos - 1);
    const NamedReference* found = nullptr;
    std::size_t length = 0;
    if (end < text.size() && text[end] == ';') {
        found = FindNamed(name);
        length = end + 1 - pos;
    }
    // Without its ";", the longest legacy name that begins the run counts.
    for (std::size_t n = name.size(); !found && n > 0; --n) {
        const NamedReference* legacy = FindNamed(name.substr(0, n));
        if (legacy && legacy->Legacy) {
            found = legacy;
            length = n + 1;
        }
    }
    if (!found) return 0;
    AppendDecoded(out, found->First);
    if (found->Second != 0) AppendDecoded(out, found->Second);
    return length;
}

}  // namespace

std::string DecodeEntities(std::string_view text) {
    std::size_t amp = text.find('&');
    if (amp == std::string_view::npos) return std::string(text);
    std::string out;
    out.reserve(text.size());
    std::size_t done = 0;
    for (; amp != std::string_view::npos; amp = text.find('&', amp)) {
        out.append(text.substr(done, amp - done));
        std::size_t length = 0;
        if (amp + 1 < text.size()) {
            if (text[amp + 1] == '#')
                length = DecodeNumeric(text, amp, out);
            else if (IsAlnum(text[amp + 1]))
                length = DecodeNamed(text, amp, out);
        }
        if (length == 0) {
            out += '&';
            length = 1;
        }
        amp += length;
        done = amp;
    }
    out.append(text.substr(done));
    return out;
}

}  // namespace kel

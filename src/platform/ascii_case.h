// ASCII character classes: the digits, and the one letter-case fold behind every
// comparison that ignores case (INI names, host names, file extensions, links,
// the text searches). Any other byte, CP932's included, compares exactly.
#pragma once

#include <algorithm>
#include <string_view>

namespace kel {

constexpr bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }

constexpr char FoldAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

constexpr bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b, [](char x, char y) { return FoldAscii(x) == FoldAscii(y); });
}

}  // namespace kel

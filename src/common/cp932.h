// Code page 932 character tables: the per-character steps under the text
// conversions and the pattern matcher.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kel::cp932 {

// First byte of a double-byte character.
constexpr bool IsLeadByte(unsigned char b) {
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

// Possible second byte of a double-byte character.
constexpr bool IsTrailByte(unsigned char b) {
    return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC);
}

// The length in bytes of the character at `at`: two for a lead byte that has a
// byte after it, else one.
constexpr std::size_t CharLengthAt(std::string_view text, std::size_t at) {
    return IsLeadByte(static_cast<unsigned char>(text[at])) && at + 1 < text.size() ? 2 : 1;
}

inline constexpr char16_t kNoChar = 0xFFFF;  // a noncharacter: never a CP932 mapping

// Both directions of the code page, built once from the generated tables and the
// best-fit table.
// `toCp932` is indexed by code point of the Basic Multilingual Plane and holds one
// byte (value up to 0xFF) or lead << 8 | trail, '?' for code points without a
// form. `toUnicode` is indexed by the byte of a single-byte character or by
// lead << 8 | trail and holds the code point, kNoChar for bytes that form none.
struct Tables {
    std::array<std::uint16_t, 0x10000> toCp932;
    std::array<char16_t, 0x10000> toUnicode;
};

// The tables, built on first use (safe when several threads get there together).
const Tables& GetTables();

// One character of CP932 text: its length in bytes and its code point. A lead byte
// followed by a trail byte is one double-byte unit; a unit that is no character
// decodes to '?'.
struct Char {
    std::size_t length;
    char32_t codePoint;
};
inline Char DecodeAt(const Tables& tables, std::string_view text, std::size_t pos) {
    const auto b = static_cast<unsigned char>(text[pos]);
    if (b < 0x80) return {1, b};
    if (IsLeadByte(b) && pos + 1 < text.size() &&
        IsTrailByte(static_cast<unsigned char>(text[pos + 1]))) {
        const char16_t cp = tables.toUnicode[b << 8 | static_cast<unsigned char>(text[pos + 1])];
        return {2, cp == kNoChar ? U'?' : cp};
    }
    const char16_t cp = IsLeadByte(b) ? kNoChar : tables.toUnicode[b];
    return {1, cp == kNoChar ? U'?' : cp};
}

// The UTF-8 form of a code point of the Basic Multilingual Plane (every code point
// that CP932 text decodes to): its length, and appending it.
constexpr std::size_t Utf8Length(char32_t codePoint) {
    return codePoint < 0x80 ? 1 : codePoint < 0x800 ? 2 : 3;
}
void AppendUtf8(std::string& out, char32_t codePoint);

}  // namespace kel::cp932

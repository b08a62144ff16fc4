// Code page 932 character tables: the per-character steps under the text
// conversions and the pattern matcher.
#pragma once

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

// The CP932 form of a code point of the Basic Multilingual Plane: one byte (value
// up to 0xFF) or lead << 8 | trail. Code points without one give '?'.
std::uint16_t Encode(char32_t codePoint);

// One character of CP932 text: its length in bytes and its code point. A lead byte
// followed by a trail byte is one double-byte unit; a unit that is no character
// decodes to '?'.
struct Char {
    std::size_t length;
    char32_t codePoint;
};
Char DecodeAt(std::string_view text, std::size_t pos);

// Appends the UTF-8 form of a code point; returns the number of bytes appended.
std::size_t AppendUtf8(std::string& out, char32_t codePoint);

}  // namespace kel::cp932

// Text routines shared by the harvesters and extractors. Apart from the two
// conversions, every routine works on code page 932 (Shift-JIS) byte strings.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kel {

// UTF-8 bytes -> CP932 bytes. Characters without a CP932 form (after the Windows
// best-fit table) and malformed bytes become "?"; decoding goes on after them.
std::string Utf8ToShiftJis(std::string_view utf8);

// CP932 bytes -> UTF-8, for showing engine text in the front ends.
std::string ShiftJisToUtf8(std::string_view cp932);

// Removes leading and trailing bytes 0x00..0x20. The full-width space stays.
std::string Trim(std::string_view text);
// The same without a copy: the part of `text` that trimming keeps.
std::string_view TrimmedView(std::string_view text);

// The marker tests on page text, exact and case-sensitive: whether `text` begins
// with `head` (as given: callers pass the trimmed line when indentation must not
// count), and whether it holds `marker` anywhere.
inline bool StartsWith(std::string_view text, std::string_view head) {
    return text.substr(0, head.size()) == head;
}
inline bool HasMarker(std::string_view text, std::string_view marker) {
    return text.find(marker) != std::string_view::npos;
}

// Byte offset of the first occurrence of `find` in `text` at or after `from` that
// starts on a character boundary, ASCII letters compared without case; npos if none.
std::size_t FindText(std::string_view text, std::string_view find, std::size_t from = 0);

// The replacement rule: every occurrence, ASCII letters without case, never from
// the middle of a double-byte character.
std::string ReplaceAll(std::string_view text, std::string_view find, std::string_view with);
inline std::string RemoveAll(std::string_view text, std::string_view find) {
    return ReplaceAll(text, find, {});
}

// Decodes the few entities the portal's pages use (does not trim).
std::string CleanText(std::string_view text);

// Removes every "<...>" tag; a "<" with no ">" after it stays.
std::string StripTags(std::string_view text);

// Appends the non-empty pieces of `text` cut at `delimiter` to `list`.
void SplitByDelimiter(std::string_view text, std::string_view delimiter,
                      std::vector<std::string>& list);

// Full-width digits, ideographic space and three dash-like characters to ASCII.
std::string ToHalfWidth(std::string_view text);

}  // namespace kel

// The CP932 form of a UTF-8 literal (markers, labels, messages), converted once
// per place of use.
#define KEL_SJIS(utf8)                                                      \
    ([]() -> const std::string& {                                           \
        static const std::string kelSjisText = ::kel::Utf8ToShiftJis(utf8); \
        return kelSjisText;                                                 \
    }())

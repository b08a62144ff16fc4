// Text routines shared by the harvesters and extractors. Apart from the
// conversions, every routine works on code page 932 (Shift-JIS) byte strings,
// and those that step over characters also on UTF-8 when told so.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kel {

// The two forms text takes inside a run: code page 932 bytes (the default, the
// form the file is written in for Excel) or UTF-8 (every character kept).
enum class TextEncoding { ShiftJis, Utf8 };

// UTF-8 bytes -> CP932 bytes. Characters without a CP932 form (after the Windows
// best-fit table) and malformed bytes become "?"; decoding goes on after them.
std::string Utf8ToShiftJis(std::string_view utf8);

// CP932 bytes -> UTF-8, for showing engine text in the front ends.
std::string ShiftJisToUtf8(std::string_view cp932);

// Page bytes as UTF-8 text: every byte sequence that is not valid UTF-8 becomes
// U+FFFD, as a browser shows it (one for each maximal part of a broken sequence).
std::string ValidUtf8(std::string_view bytes);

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
// UTF-8 text must be valid (ValidUtf8): a match then always lies on boundaries.
std::size_t FindText(std::string_view text, std::string_view find, std::size_t from = 0,
                     TextEncoding encoding = TextEncoding::ShiftJis);

// The replacement rule: every occurrence, ASCII letters without case, never from
// the middle of a double-byte character.
std::string ReplaceAll(std::string_view text, std::string_view find, std::string_view with,
                       TextEncoding encoding = TextEncoding::ShiftJis);
inline std::string RemoveAll(std::string_view text, std::string_view find,
                             TextEncoding encoding = TextEncoding::ShiftJis) {
    return ReplaceAll(text, find, {}, encoding);
}

// Decodes the few entities the portal's pages use (does not trim).
std::string CleanText(std::string_view text);

// Removes every "<...>" tag; a "<" with no ">" after it stays.
std::string StripTags(std::string_view text);

// Appends the non-empty pieces of `text` cut at `delimiter` to `list`.
void SplitByDelimiter(std::string_view text, std::string_view delimiter,
                      std::vector<std::string>& list);

// Full-width digits, ideographic space and three dash-like characters to ASCII.
// In UTF-8 every character is converted that the code page writes as one of them,
// so both forms turn the same page characters into ASCII.
std::string ToHalfWidth(std::string_view text, TextEncoding encoding = TextEncoding::ShiftJis);

}  // namespace kel

// The CP932 form of a UTF-8 literal (markers, labels, messages), converted once
// per place of use.
#define KEL_SHIFT_JIS(utf8)                                                     \
    ([]() -> const std::string& {                                               \
        static const std::string kelShiftJisText = ::kel::Utf8ToShiftJis(utf8); \
        return kelShiftJisText;                                                 \
    }())

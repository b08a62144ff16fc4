#include "common/text.h"

#include <array>
#include <memory>

#include "common/cp932.h"
#include "platform/ascii_case.h"

namespace kel {
namespace {

struct Replacement {
    std::string_view find;
    std::string_view with;
};

// Entity cleaning, applied in this order. "&amp;" comes first, so an escaped
// entity is decoded twice ("&amp;lt;" becomes "<").
// clang-format off
constexpr Replacement kEntities[] = {
    {"\x81\x40", " "},         // full-width space
    {"&amp;",    "&"},
    {"&#39;",    "'"},
    {"&nbsp;",   " "},
    {"&quot;",   "\x81\x8D"},  // double prime
    {"&gt;",     ">"},
    {"&lt;",     "<"},
};
// clang-format on

// Half-width forms, applied in this order.
constexpr Replacement kHalfWidth[] = {
    {"\x81\x40", " "},  // ideographic space
    {"\x81\x7C", "-"},  // full-width hyphen-minus
    {"\x81\x5D", "-"},  // hyphen
    {"\x81\x5C", "-"},  // horizontal bar
    {"\x82\x50", "1"}, {"\x82\x51", "2"}, {"\x82\x52", "3"}, {"\x82\x53", "4"}, {"\x82\x54", "5"},
    {"\x82\x55", "6"}, {"\x82\x56", "7"}, {"\x82\x57", "8"}, {"\x82\x58", "9"}, {"\x82\x4F", "0"},
};

std::string ApplyInOrder(std::string_view text, const auto& table) {
    std::string result(text);
    for (const Replacement& r : table) result = ReplaceAll(result, r.find, r.with);
    return result;
}

// Length of the character at `pos` as the multi-byte-aware search steps over it:
// in CP932 a lead byte always takes the byte after it along; valid UTF-8 needs no
// such care (a match of a whole character can only begin on a boundary).
std::size_t CharLength(std::string_view text, std::size_t pos, TextEncoding encoding) {
    return encoding == TextEncoding::ShiftJis &&
                   cp932::IsLeadByte(static_cast<unsigned char>(text[pos])) && pos + 1 < text.size()
               ? 2
               : 1;
}

// Whether `find` occurs at `pos`: double-byte characters compare exactly, single
// bytes with ASCII letters folded (no byte of a UTF-8 sequence is an ASCII letter).
bool MatchesAt(std::string_view text, std::size_t pos, std::string_view find,
               TextEncoding encoding) {
    for (std::size_t j = 0; j < find.size();) {
        if (encoding == TextEncoding::ShiftJis &&
            cp932::IsLeadByte(static_cast<unsigned char>(find[j])) && j + 1 < find.size()) {
            if (text[pos + j] != find[j] || text[pos + j + 1] != find[j + 1]) return false;
            j += 2;
        } else {
            if (FoldAscii(text[pos + j]) != FoldAscii(find[j])) return false;
            ++j;
        }
    }
    return true;
}

// FindText from `pos`, which the caller knows to be a character boundary.
std::size_t FindFromBoundary(std::string_view text, std::string_view find, std::size_t pos,
                             TextEncoding encoding) {
    if (find.empty()) return std::string_view::npos;
    for (; pos + find.size() <= text.size(); pos += CharLength(text, pos, encoding)) {
        if (MatchesAt(text, pos, find, encoding)) return pos;
    }
    return std::string_view::npos;
}

// The code points that the code page writes as one of the half-width table's
// characters, and the ASCII character each becomes: the UTF-8 form of the table.
const std::array<char, 0x10000>& HalfWidthOfCodePoint() {
    static const std::unique_ptr<const std::array<char, 0x10000>> table = [] {
        auto t = std::make_unique<std::array<char, 0x10000>>();
        t->fill(0);
        const cp932::Tables& tables = cp932::GetTables();
        for (char32_t cp = 0x80; cp < 0x10000; ++cp) {
            const std::uint16_t bytes = tables.toCp932[cp];
            if (bytes <= 0xFF) continue;
            const char form[2] = {static_cast<char>(bytes >> 8), static_cast<char>(bytes & 0xFF)};
            for (const Replacement& r : kHalfWidth)
                if (r.find == std::string_view(form, 2)) (*t)[cp] = r.with[0];
        }
        return t;
    }();
    return *table;
}

std::string ToHalfWidthUtf8(std::string_view text) {
    const std::array<char, 0x10000>& halfWidth = HalfWidthOfCodePoint();
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        const std::size_t length = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        if ((length == 2 || length == 3) && i + length <= text.size()) {
            const char32_t cp =
                length == 2 ? (b & 0x1F) << 6 | (text[i + 1] & 0x3F)
                            : (b & 0x0F) << 12 | (text[i + 1] & 0x3F) << 6 | (text[i + 2] & 0x3F);
            if (halfWidth[cp] != 0) {
                out += halfWidth[cp];
                i += length;
                continue;
            }
        }
        out.append(text.substr(i, length));
        i += length;
    }
    return out;
}

}  // namespace

std::string Utf8ToShiftJis(std::string_view utf8) {
    const cp932::Tables& tables = cp932::GetTables();
    std::string out;
    out.reserve(utf8.size());
    const std::size_t n = utf8.size();
    auto byte = [&](std::size_t i) { return i < n ? static_cast<unsigned char>(utf8[i]) : 0u; };
    auto isCont = [&](std::size_t i) { return (byte(i) & 0xC0) == 0x80; };
    for (std::size_t i = 0; i < n;) {
        const unsigned b = byte(i);
        char32_t cp;
        if (b < 0x80) {
            // ASCII is the same in CP932: copy the whole run at once (pages are
            // mostly markup).
            std::size_t end = i + 1;
            while (end < n && byte(end) < 0x80) ++end;
            out.append(utf8.substr(i, end - i));
            i = end;
            continue;
        }
        if (b >= 0xC2 && b <= 0xDF && isCont(i + 1)) {
            cp = (b & 0x1F) << 6 | (byte(i + 1) & 0x3F);
            i += 2;
        } else if (b >= 0xE0 && b <= 0xEF && isCont(i + 1) && isCont(i + 2) &&
                   !(b == 0xE0 && byte(i + 1) < 0xA0) &&   // overlong
                   !(b == 0xED && byte(i + 1) >= 0xA0)) {  // surrogate
            cp = (b & 0x0F) << 12 | (byte(i + 1) & 0x3F) << 6 | (byte(i + 2) & 0x3F);
            i += 3;
        } else if (b >= 0xF0 && b <= 0xF4 && isCont(i + 1) && isCont(i + 2) && isCont(i + 3) &&
                   !(b == 0xF0 && byte(i + 1) < 0x90) &&   // overlong
                   !(b == 0xF4 && byte(i + 1) >= 0x90)) {  // beyond U+10FFFF
            // A character beyond the BMP (most emoji): CP932 has no form for it.
            out += '?';
            i += 4;
            continue;
        } else {
            // A malformed byte becomes '?' on its own; decoding resumes right after it.
            out += '?';
            i += 1;
            continue;
        }
        const std::uint16_t bytes = tables.toCp932[cp];
        if (bytes > 0xFF) out += static_cast<char>(bytes >> 8);
        out += static_cast<char>(bytes & 0xFF);
    }
    return out;
}

std::string ShiftJisToUtf8(std::string_view shiftJisText) {
    const cp932::Tables& tables = cp932::GetTables();
    std::string out;
    out.reserve(shiftJisText.size() + shiftJisText.size() / 2);
    for (std::size_t pos = 0; pos < shiftJisText.size();) {
        if (static_cast<unsigned char>(shiftJisText[pos]) < 0x80) {
            out += shiftJisText[pos++];
            continue;
        }
        const cp932::Char c = cp932::DecodeAt(tables, shiftJisText, pos);
        cp932::AppendUtf8(out, c.codePoint);
        pos += c.length;
    }
    return out;
}

std::string ValidUtf8(std::string_view bytes) {
    const std::size_t n = bytes.size();
    auto byte = [&](std::size_t i) { return i < n ? static_cast<unsigned char>(bytes[i]) : 0u; };
    // Most pages are valid throughout: then the text is taken as it is.
    std::string out;
    out.reserve(n);
    for (std::size_t i = 0; i < n;) {
        const unsigned b = byte(i);
        if (b < 0x80) {
            std::size_t end = i + 1;
            while (end < n && byte(end) < 0x80) ++end;
            out.append(bytes.substr(i, end - i));
            i = end;
            continue;
        }
        // The sequence's length and the range its second byte must lie in.
        std::size_t length = 0;
        unsigned low = 0x80, high = 0xBF;
        if (b >= 0xC2 && b <= 0xDF) {
            length = 2;
        } else if (b >= 0xE0 && b <= 0xEF) {
            length = 3;
            if (b == 0xE0) low = 0xA0;   // overlong
            if (b == 0xED) high = 0x9F;  // surrogate
        } else if (b >= 0xF0 && b <= 0xF4) {
            length = 4;
            if (b == 0xF0) low = 0x90;   // overlong
            if (b == 0xF4) high = 0x8F;  // beyond U+10FFFF
        }
        std::size_t good = length == 0 ? 0 : 1;
        if (good != 0 && byte(i + 1) >= low && byte(i + 1) <= high) {
            good = 2;
            while (good < length && (byte(i + good) & 0xC0) == 0x80) ++good;
        }
        if (good == length && length != 0) {
            out.append(bytes.substr(i, length));
        } else {
            out += "\xEF\xBF\xBD";  // U+FFFD for the broken part
            if (good == 0) good = 1;
        }
        i += good;
    }
    return out;
}

std::string_view TrimmedView(std::string_view text) {
    auto isSpace = [](char c) { return static_cast<unsigned char>(c) <= 0x20; };
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && isSpace(text[begin])) ++begin;
    while (end > begin && isSpace(text[end - 1])) --end;
    return text.substr(begin, end - begin);
}

std::string Trim(std::string_view text) { return std::string(TrimmedView(text)); }

std::size_t FindText(std::string_view text, std::string_view find, std::size_t from,
                     TextEncoding encoding) {
    std::size_t pos = 0;
    while (pos < from && pos < text.size()) pos += CharLength(text, pos, encoding);
    return FindFromBoundary(text, find, pos, encoding);
}

std::string ReplaceAll(std::string_view text, std::string_view find, std::string_view with,
                       TextEncoding encoding) {
    std::string result;
    result.reserve(text.size());
    std::size_t done = 0;
    // After a match the search goes on right behind it, as on a text of its own.
    for (std::size_t at;
         (at = FindFromBoundary(text, find, done, encoding)) != std::string_view::npos;
         done = at + find.size()) {
        result.append(text.substr(done, at - done));
        result.append(with);
    }
    result.append(text.substr(done));
    return result;
}

std::string CleanText(std::string_view text) { return ApplyInOrder(text, kEntities); }

std::string StripTags(std::string_view text) {
    std::string result;
    result.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t open = text.find('<', pos);
        const std::size_t close = open == std::string_view::npos ? open : text.find('>', open + 1);
        if (close == std::string_view::npos) break;  // no further tag
        result.append(text.substr(pos, open - pos));
        pos = close + 1;
    }
    result.append(text.substr(std::min(pos, text.size())));
    return result;
}

void SplitByDelimiter(std::string_view text, std::string_view delimiter,
                      std::vector<std::string>& list) {
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t at = FindFromBoundary(text, delimiter, pos, TextEncoding::ShiftJis);
        if (at == std::string_view::npos) {
            list.emplace_back(text.substr(pos));
            return;
        }
        if (at > pos) list.emplace_back(text.substr(pos, at - pos));
        pos = at + delimiter.size();
    }
}

std::string ToHalfWidth(std::string_view text, TextEncoding encoding) {
    return encoding == TextEncoding::Utf8 ? ToHalfWidthUtf8(text) : ApplyInOrder(text, kHalfWidth);
}

}  // namespace kel

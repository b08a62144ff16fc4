#include "harvest/listings/next_page_link.h"

#include <algorithm>
#include <string_view>

#include "common/text.h"

namespace kel {

namespace {

constexpr std::size_t MaxTagLength = 8192;
// How much of an anchor's content is read for its visible text: enough for any
// markup before the words, and it keeps the scan linear.
constexpr std::size_t MaxAnchorContent = 4096;

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i])) return false;
    return true;
}

// The page as the scan reads it, each line followed by "\n", held a stretch at
// a time: the scan only looks ahead of where it is, never more than a tag or an
// anchor's content, so the page is never copied whole.
class PageText {
public:
    explicit PageText(const LineList& lines) : lines_(lines) {}

    // The page from position `from` on: at least `length` bytes of it, or up to
    // its end. `from` is never before an earlier call's, nor past what it returned.
    std::string_view From(std::size_t from, std::size_t length) {
        while (start_ + held_.size() < from + length + Slack && line_ < lines_.size()) Hold();
        // What lies before `from` is let go a stretch at a time, so that each
        // byte is moved a few times at most.
        if (from - start_ >= Slack) {
            held_.erase(0, from - start_);
            start_ = from;
        }
        return std::string_view(held_).substr(std::min(from - start_, held_.size()));
    }

private:
    static constexpr std::size_t Slack = 64 * 1024;

    // Holds the rest of the current line (up to a stretch) or its line end.
    void Hold() {
        const std::string_view line = lines_[line_];
        if (offset_ < line.size()) {
            const std::string_view part = line.substr(offset_, Slack);
            held_.append(part);
            offset_ += part.size();
        } else {
            held_ += '\n';
            ++line_;
            offset_ = 0;
        }
    }

    const LineList& lines_;
    std::string held_;
    std::size_t start_ = 0;   // the page position of held_[0]
    std::size_t line_ = 0;    // the line being held,
    std::size_t offset_ = 0;  // and how much of it
};

// One start tag: its lower-case name and the text between the name and ">".
struct StartTag {
    std::string name;
    std::string_view attributes;
    std::size_t end;  // just after its ">"
};

// The start tag opening at `text[0]` ("<" followed by a letter), or nothing.
std::optional<StartTag> ReadStartTag(std::string_view text) {
    std::size_t pos = 1;
    StartTag tag;
    while (pos < text.size() &&
           ((text[pos] >= 'a' && text[pos] <= 'z') || (text[pos] >= 'A' && text[pos] <= 'Z') ||
            (text[pos] >= '0' && text[pos] <= '9')))
        tag.name += Lower(text[pos++]);
    if (tag.name.empty()) return std::nullopt;
    const std::size_t attributesStart = pos;
    // A quoted value may hold ">". A tag runs to a few hundred bytes at most;
    // a longer one, or one with a "<" outside quotes, is not looked at, so that
    // a page of unclosed quotes or tags cannot make the scan quadratic.
    const std::size_t limit = std::min(text.size(), MaxTagLength);
    for (char quote = 0; pos < limit; ++pos) {
        const char c = text[pos];
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '<') {
            return std::nullopt;
        } else if (c == '>') {
            tag.attributes = text.substr(attributesStart, pos - attributesStart);
            tag.end = pos + 1;
            return tag;
        }
    }
    return std::nullopt;
}

// The raw value of the attribute `name` of a tag, or nothing.
std::optional<std::string_view> Attribute(std::string_view attributes, std::string_view name) {
    std::size_t pos = 0;
    while (pos < attributes.size()) {
        while (pos < attributes.size() && (IsSpace(attributes[pos]) || attributes[pos] == '/'))
            ++pos;
        const std::size_t nameStart = pos;
        while (pos < attributes.size() && !IsSpace(attributes[pos]) && attributes[pos] != '=' &&
               attributes[pos] != '/')
            ++pos;
        const std::string_view attributeName = attributes.substr(nameStart, pos - nameStart);
        while (pos < attributes.size() && IsSpace(attributes[pos])) ++pos;
        std::string_view value;
        if (pos < attributes.size() && attributes[pos] == '=') {
            ++pos;
            while (pos < attributes.size() && IsSpace(attributes[pos])) ++pos;
            if (pos < attributes.size() && (attributes[pos] == '"' || attributes[pos] == '\'')) {
                const char quote = attributes[pos++];
                const std::size_t close = attributes.find(quote, pos);
                const std::size_t valueEnd =
                    close == std::string_view::npos ? attributes.size() : close;
                value = attributes.substr(pos, valueEnd - pos);
                pos = valueEnd + 1;
            } else {
                const std::size_t valueStart = pos;
                while (pos < attributes.size() && !IsSpace(attributes[pos])) ++pos;
                value = attributes.substr(valueStart, pos - valueStart);
            }
        }
        if (!attributeName.empty() && EqualsIgnoringCase(attributeName, name)) return value;
        if (attributeName.empty()) ++pos;
    }
    return std::nullopt;
}

// Whether a rel value lists "next" among its space-separated words.
bool RelNamesNext(std::string_view rel) {
    std::size_t pos = 0;
    while (pos < rel.size()) {
        while (pos < rel.size() && IsSpace(rel[pos])) ++pos;
        const std::size_t start = pos;
        while (pos < rel.size() && !IsSpace(rel[pos])) ++pos;
        if (EqualsIgnoringCase(rel.substr(start, pos - start), "next")) return true;
    }
    return false;
}

// Decodes the character references an href may carry: the named ones a URL
// needs and decimal or hexadecimal numbers of ASCII characters. Others stay.
std::string DecodeHref(std::string_view href) {
    static constexpr std::pair<std::string_view, char> named[] = {
        {"&amp;", '&'}, {"&quot;", '"'}, {"&apos;", '\''}, {"&lt;", '<'}, {"&gt;", '>'},
    };
    std::string decoded;
    std::size_t pos = 0;
    while (pos < href.size()) {
        if (href[pos] != '&') {
            decoded += href[pos++];
            continue;
        }
        bool replaced = false;
        for (const auto& [entity, character] : named)
            if (EqualsIgnoringCase(href.substr(pos, entity.size()), entity)) {
                decoded += character;
                pos += entity.size();
                replaced = true;
                break;
            }
        if (!replaced && href.substr(pos, 2) == "&#") {
            const bool hex = pos + 2 < href.size() && Lower(href[pos + 2]) == 'x';
            std::size_t digits = pos + (hex ? 3 : 2);
            unsigned value = 0;
            const std::size_t first = digits;
            for (; digits < href.size() && digits - first < 6; ++digits) {
                const char c = Lower(href[digits]);
                const bool decimal = c >= '0' && c <= '9';
                if (!decimal && !(hex && c >= 'a' && c <= 'f')) break;
                value = value * (hex ? 16 : 10) + (decimal ? c - '0' : c - 'a' + 10);
            }
            if (digits > first && digits < href.size() && href[digits] == ';' && value > 0 &&
                value < 0x80) {
                decoded += static_cast<char>(value);
                pos = digits + 1;
                replaced = true;
            }
        }
        if (!replaced) decoded += href[pos++];
    }
    return decoded;
}

// How much of `text` (what follows an anchor's start tag) is the anchor's
// content: up to its "</a>" (or "</a ...>"), or to the next anchor, which ends
// it as a browser would; at most MaxAnchorContent bytes.
std::size_t AnchorContentLength(std::string_view text) {
    const auto byte = [&](std::size_t i) { return i < text.size() ? text[i] : '\0'; };
    const std::size_t limit = std::min(text.size(), MaxAnchorContent);
    for (std::size_t at = text.find('<'); at < limit; at = text.find('<', at + 1)) {
        const bool closes = byte(at + 1) == '/' && Lower(byte(at + 2)) == 'a' &&
                            (byte(at + 3) == '>' || IsSpace(byte(at + 3)));
        const bool opens = Lower(byte(at + 1)) == 'a' &&
                           (byte(at + 2) == '>' || byte(at + 2) == '/' || IsSpace(byte(at + 2)));
        if (closes || opens) return at;
    }
    return limit;
}

// The visible text of an anchor's content, as the page's other texts are read:
// converted, tags removed, entities cleaned, trimmed.
std::string AnchorText(std::string_view content) {
    return Trim(CleanText(StripTags(Utf8ToShiftJis(content))));
}

}  // namespace

std::optional<std::string> FindNextPageLink(const LineList& lines, const std::atomic<bool>& stop) {
    PageText page(lines);
    std::optional<std::string> byText;
    for (std::size_t pos = 0; !stop;) {
        const std::string_view rest = page.From(pos, MaxTagLength);
        if (rest.empty()) break;
        const std::size_t lt = rest.find('<');
        if (lt == std::string_view::npos) {
            pos += rest.size();
            continue;
        }
        const std::size_t at = pos + lt;
        pos = at + 1;
        const std::optional<StartTag> tag = ReadStartTag(page.From(at, MaxTagLength));
        if (!tag || (tag->name != "a" && tag->name != "link")) continue;
        pos = at + tag->end;
        const std::optional<std::string_view> href = Attribute(tag->attributes, "href");
        if (!href) continue;
        const std::optional<std::string_view> rel = Attribute(tag->attributes, "rel");
        if (rel && RelNamesNext(*rel)) return DecodeHref(*href);
        if (!byText && tag->name == "a") {
            // Taken before the page moves on: the tag's text may then go.
            std::string link = DecodeHref(*href);
            const std::string_view content = page.From(pos, MaxAnchorContent + 4);
            const std::string text = AnchorText(content.substr(0, AnchorContentLength(content)));
            if (text.starts_with(KEL_SHIFT_JIS("次へ")) || text.starts_with(KEL_SHIFT_JIS("次の")))
                byText = std::move(link);
        }
    }
    return byText;
}

}  // namespace kel

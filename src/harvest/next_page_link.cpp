#include "harvest/next_page_link.h"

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

// One start tag: its lower-case name and the text between the name and ">".
struct StartTag {
    std::string name;
    std::string_view attributes;
    std::size_t end;  // just after its ">"
};

// The start tag opening at `text[at]` ("<" followed by a letter), or nothing.
std::optional<StartTag> ReadStartTag(std::string_view text, std::size_t at) {
    std::size_t pos = at + 1;
    StartTag tag;
    while (pos < text.size() &&
           ((text[pos] >= 'a' && text[pos] <= 'z') || (text[pos] >= 'A' && text[pos] <= 'Z') ||
            (text[pos] >= '0' && text[pos] <= '9')))
        tag.name += Lower(text[pos++]);
    if (tag.name.empty()) return std::nullopt;
    const std::size_t attributesStart = pos;
    // A quoted value may hold ">". A tag runs to a few hundred bytes at most;
    // a longer one is not looked at, so that a page of unclosed quotes cannot
    // make the scan quadratic.
    const std::size_t limit = std::min(text.size(), at + MaxTagLength);
    for (char quote = 0; pos < limit; ++pos) {
        const char c = text[pos];
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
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

// The position of the first "</a>" (or "</a ...>") at or after `from`, or the page's size.
std::size_t FindAnchorEnd(std::string_view page, std::size_t from) {
    for (std::size_t close = page.find("</", from); close != std::string_view::npos;
         close = page.find("</", close + 2)) {
        if (close + 3 <= page.size() && Lower(page[close + 2]) == 'a' &&
            (close + 3 == page.size() || page[close + 3] == '>' || IsSpace(page[close + 3])))
            return close;
    }
    return page.size();
}

// The visible text of an anchor's content, as the page's other texts are read:
// converted, tags removed, entities cleaned, trimmed.
std::string AnchorText(std::string_view content) {
    return Trim(CleanText(StripTags(Utf8ToShiftJis(content.substr(0, MaxAnchorContent)))));
}

}  // namespace

std::optional<std::string> FindNextPageLink(const LineList& lines) {
    std::string page;
    for (std::string_view line : lines) {
        page += line;
        page += '\n';
    }
    std::optional<std::string> byText;
    std::size_t anchorEnd =
        0;  // the first "</a>" after the latest anchor; found once per anchor end
    for (std::size_t at = page.find('<'); at != std::string::npos; at = page.find('<', at + 1)) {
        const std::optional<StartTag> tag = ReadStartTag(page, at);
        if (!tag || (tag->name != "a" && tag->name != "link")) continue;
        const std::optional<std::string_view> href = Attribute(tag->attributes, "href");
        if (!href) continue;
        const std::optional<std::string_view> rel = Attribute(tag->attributes, "rel");
        if (rel && RelNamesNext(*rel)) return DecodeHref(*href);
        if (!byText && tag->name == "a") {
            if (anchorEnd < tag->end) anchorEnd = FindAnchorEnd(page, tag->end);
            const std::string text =
                AnchorText(std::string_view(page).substr(tag->end, anchorEnd - tag->end));
            if (text.starts_with(KEL_SJIS("次へ")) || text.starts_with(KEL_SJIS("次の")))
                byText = DecodeHref(*href);
        }
        at = tag->end - 1;
    }
    return byText;
}

}  // namespace kel

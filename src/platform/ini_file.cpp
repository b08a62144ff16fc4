/*
 * Looks up and edits INI entries by parsing the file's text again on each call; the object itself
 * keeps only the path. ReadFileLines loads the lines, and FindKey walks them with ParseLine to
 * find a key or the place for a new one. Readers take the value or line number from that place,
 * while WriteString changes the list of lines and passes the joined text to ReplaceFileContents.
 * Positions from FindKey hold only for the list it was given, until that list changes.
 */
#include "platform/ini_file.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <fstream>
#include <iterator>
#include <optional>
#include <vector>

#include "platform/ascii_case.h"
#include "platform/file_system.h"
#include "platform/line_list.h"
#include "platform/native_path.h"

namespace kel {

namespace {

std::string_view TrimBlanks(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

// What one line of the file is.
struct IniLine {
    enum Kind { Other, Section, Entry } kind = Other;
    // Both views point into the line given to ParseLine and must not outlive it.
    std::string_view name;   // section or key name
    std::string_view value;  // entry value
};

IniLine ParseLine(std::string_view line) {
    const std::string_view text = TrimBlanks(line);
    if (text.empty() || text.front() == ';') return {};
    if (text.front() == '[') {
        const std::string_view inner = text.substr(1);
        // "[ Main ] x" gives "Main". Without a "]" find returns npos and the rest of the line is
        // the name, so FirstBadLine has to test for the bracket itself.
        return {IniLine::Section, TrimBlanks(inner.substr(0, inner.find(']'))), {}};
    }
    // The first "=" divides the line, so "a = b=c" is key "a" with value "b=c".
    const size_t equals = text.find('=');
    if (equals == std::string_view::npos) return {};
    return {IniLine::Entry, TrimBlanks(text.substr(0, equals)),
            TrimBlanks(text.substr(equals + 1))};
}

// The file's lines; nothing when it is missing, std::nullopt when it exists but
// cannot be read (a writer must then leave it alone).
std::optional<std::vector<std::string>> ReadFileLines(const std::string& path) {
    int error = 0;
    switch (KindOfPath(path, &error)) {
        case PathKind::Missing:
            return std::vector<std::string>{};
        case PathKind::Unreachable:
            // Part of the folder path is a plain file, so nothing can exist below it: the same as
            // missing.
            if (error == ENOTDIR) return std::vector<std::string>{};
            return std::nullopt;
        case PathKind::Other:
            return std::nullopt;
        case PathKind::RegularFile:
            break;
    }
    std::ifstream in(NativePath(path), std::ios::binary);
    if (!in) return std::nullopt;
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    // Many Windows and Japanese editors save a UTF-8 byte-order mark; it is not
    // part of the first section's name.
    if (text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);
    return SplitLines(text);
}

// Whether a line that the reader skips is meant to be skipped: empty or a comment.
bool SkippedOnPurpose(std::string_view line) {
    const std::string_view text = TrimBlanks(line);
    // ParseLine has no rule for "#": "# note" is skipped for want of an "=", but "#a=1" is an
    // entry named "#a".
    return text.empty() || text.front() == ';' || text.front() == '#';
}

// Where `key` of `section` is: the line of the key, or where a new key goes.
struct KeyPlace {
    bool sectionFound = false;
    std::optional<size_t> keyLine;
    size_t insertAt = 0;  // after the section's last non-blank line
};

// For key "y" of section "A" in the lines "[A]", "x=1", "", "[B]", insertAt goes to 1, then 2; the
// blank line leaves it there and "[B]" ends the search. The new key thus lands right after "x=1",
// before the blank line.
KeyPlace FindKey(const std::vector<std::string>& lines, std::string_view section,
                 std::string_view key) {
    KeyPlace place;
    for (size_t i = 0; i < lines.size(); ++i) {
        const IniLine line = ParseLine(lines[i]);
        if (line.kind == IniLine::Section) {
            if (place.sectionFound) break;  // the first section of that name is the one
            if (EqualsIgnoringAsciiCase(line.name, section)) {
                place.sectionFound = true;
                place.insertAt = i + 1;
            }
            continue;
        }
        // Entries above the wanted section, including those before any section line, never match.
        if (!place.sectionFound) continue;
        if (line.kind == IniLine::Entry && EqualsIgnoringAsciiCase(line.name, key)) {
            // Of duplicate keys in the section the first one counts, for reading and writing
            // alike.
            place.keyLine = i;
            return place;
        }
        if (!TrimBlanks(lines[i]).empty()) place.insertAt = i + 1;
    }
    return place;
}

bool HasLineEnd(std::string_view text) { return text.find_first_of("\r\n") != text.npos; }

}  // namespace

std::string IniFile::ReadString(std::string_view section, std::string_view key,
                                std::string_view def) const {
    const auto lines = ReadFileLines(path_);
    if (!lines) return std::string(def);
    const KeyPlace place = FindKey(*lines, section, key);
    if (!place.keyLine) return std::string(def);
    // A key that is present with nothing after its "=" gives an empty string, not `def`.
    return std::string(ParseLine((*lines)[*place.keyLine]).value);
}

int IniFile::ReadInteger(std::string_view section, std::string_view key, int def) const {
    // The empty default makes a missing key look like an empty value, and both end in the caller's
    // `def` below.
    const std::string text = ReadString(section, key, "");
    std::string_view digits = text;
    if (!digits.empty() && digits.front() == '+')
        digits.remove_prefix(1);  // from_chars takes no "+"
    int value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // The whole value must be consumed: "12px" stops at "p" and gives `def`, as does 2147483648,
    // which overflows a 32-bit int.
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size()) return def;
    return value;
}

bool IniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
    const std::string_view cleanKey = TrimBlanks(key);
    // These would not read back as written: section "a]b" would be found as "a", key "a=b" as "a",
    // and a key starting with ";" would become a comment. An "=" in the value is harmless, since
    // the first one divides the line.
    if (HasLineEnd(section) || HasLineEnd(key) || HasLineEnd(value) ||
        section.find(']') != section.npos || key.find('=') != key.npos || cleanKey.empty() ||
        cleanKey.front() == '[' || cleanKey.front() == ';')
        return false;

    auto lines = ReadFileLines(path_);
    if (!lines) return false;
    const std::string entry = std::string(cleanKey) + "=" + std::string(value);
    const KeyPlace place = FindKey(*lines, section, cleanKey);
    if (place.keyLine) {
        (*lines)[*place.keyLine] = entry;
    } else if (place.sectionFound) {
        lines->insert(lines->begin() + static_cast<std::ptrdiff_t>(place.insertAt), entry);
    } else {
        // A missing file arrives here as an empty list, so the new file holds just these two
        // lines.
        lines->push_back("[" + std::string(TrimBlanks(section)) + "]");
        lines->push_back(entry);
    }

    std::string text;
    // The last line gets a line end too, even if it had none before. A byte-order mark dropped by
    // ReadFileLines is not put back.
    for (const std::string& line : *lines) text += line + "\r\n";
    return ReplaceFileContents(path_, text);
}

bool IniFile::WriteInteger(std::string_view section, std::string_view key, int value) {
    return WriteString(section, key, std::to_string(value));
}

int IniFile::FirstBadLine(std::string& why) const {
    const std::optional<std::vector<std::string>> lines = ReadFileLines(path_);
    if (!lines) return 0;
    for (size_t i = 0; i < lines->size(); ++i) {
        const std::string& line = (*lines)[i];
        const std::string_view text = TrimBlanks(line);
        // The NUL test comes first because such a line may otherwise parse as a good entry. `why`
        // is set only for the line that is returned and stays untouched when the result is 0.
        if (line.find('\0') != std::string::npos)
            why = "NUL 文字（0x00）が含まれています";
        else if (text.starts_with('[') && text.find(']') == std::string_view::npos)
            why = "セクションの行が「]」で閉じていません";
        else if (ParseLine(line).kind == IniLine::Other && !SkippedOnPurpose(line))
            why = "「キー=値」の形になっていません";
        else
            continue;
        return static_cast<int>(i) + 1;
    }
    return 0;
}

// Uses the same search as ReadString, so with duplicate keys it names the line whose value is in
// effect.
int IniFile::LineOf(std::string_view section, std::string_view key) const {
    const std::optional<std::vector<std::string>> lines = ReadFileLines(path_);
    if (!lines) return 0;
    const KeyPlace place = FindKey(*lines, section, key);
    return place.keyLine ? static_cast<int>(*place.keyLine) + 1 : 0;
}

}  // namespace kel

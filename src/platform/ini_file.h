// A small INI file reader and writer: a section line in square brackets, then
// key=value lines.
//
// Every read opens the file afresh and every write rewrites it, so two IniFile
// objects on the same path always agree. Section and key names compare without
// ASCII letter case; values are byte strings, returned exactly as stored apart
// from the spaces and tabs around them. Lines may end in LF or CR LF; the file is
// written with CR LF. A write keeps every other line (comments, other sections and
// keys, their order), updates an existing key in place and appends a missing key
// to its section, or a missing section to the end. It writes a temporary file in
// the same folder and renames it over the old one, so a failed write leaves the
// old file whole.
#pragma once

#include <string>
#include <string_view>

namespace kel {

class IniFile {
public:
    explicit IniFile(std::string path) : path_(std::move(path)) {}

    const std::string& FileName() const { return path_; }

    // The value of `key` in `section`, or `def` when the file, section or key is missing.
    std::string ReadString(std::string_view section, std::string_view key,
                           std::string_view def) const;

    // The value as a decimal integer (optional sign); `def` when missing, not an
    // integer, or out of range.
    int ReadInteger(std::string_view section, std::string_view key, int def) const;

    // Sets `key` in `section`, creating the file if it is missing. Returns false when
    // the file cannot be written, or when a name or value would break the file's
    // form (a line end anywhere, "=" or a leading "[" or ";" in a key, "]" in a
    // section); the file is then unchanged.
    bool WriteString(std::string_view section, std::string_view key, std::string_view value);
    bool WriteInteger(std::string_view section, std::string_view key, int value);

    // The first line (counted from 1) that this reader cannot take as intended:
    // one holding a NUL byte, a section line without its "]", or a line that is
    // neither a section, a key=value pair, a comment nor empty; 0 when there is
    // none (or the file cannot be read). `why` then says which, in plain Japanese.
    int FirstBadLine(std::string& why) const;
    // The line (from 1) of `key` in `section`, or 0 when the file has none.
    int LineOf(std::string_view section, std::string_view key) const;

private:
    std::string path_;
};

}  // namespace kel

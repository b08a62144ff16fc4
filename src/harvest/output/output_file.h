// The output CSV file: CP932 bytes without a byte-order mark (the default), or
// UTF-8 after a byte-order mark; every line ending in CR LF, a fixed header line
// of 23 quoted labels, then one quoted line per record.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "common/text.h"

namespace kel {

// A record line could not be written (disk full, ...); the run stops on it.
class OutputFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The labels of the 23 record fields, in field order (UTF-8).
const std::array<const char*, 23>& CsvFieldLabels();

// The header line (without its CR LF) in `encoding`.
const std::string& CsvHeaderLine(TextEncoding encoding = TextEncoding::ShiftJis);

// What a file in `encoding` begins with: for UTF-8 the byte-order mark (so that
// Excel reads it as UTF-8 too), then the header line and its CR LF.
std::string CsvFileStart(TextEncoding encoding);

// The record-line form: each value between double quotes, separated by commas.
// A double quote inside a value is doubled so that every CSV reader reads it back.
std::string BuildCsvLine(const std::vector<std::string>& values);

class CsvFile {
public:
    CsvFile() = default;
    ~CsvFile() { Close(); }
    CsvFile(const CsvFile&) = delete;
    CsvFile& operator=(const CsvFile&) = delete;

    // Creates or truncates `path`; only a regular file (or a new one) is opened.
    bool Open(const std::string& path);
    // Opens an existing file to add lines after its first `keepBytes` bytes;
    // anything beyond them (a line cut short) is cut off first.
    bool OpenForAppend(const std::string& path, std::uintmax_t keepBytes);
    bool IsOpen() const { return file_ != nullptr; }
    // Writes `line` and CR LF at once (the file is unbuffered), so a crash costs at
    // most this line. Returns false when the write failed (disk full, ...); the
    // part of the line that did reach the file is then removed again.
    bool WriteLine(const std::string& line);
    bool Close();  // false when the final flush or close failed
    // Lines written whole since Open, the header included: counted as they go,
    // so the file is never read back to count them.
    long LinesWritten() const { return linesWritten_; }

private:
    std::FILE* file_ = nullptr;
    long linesWritten_ = 0;
};

}  // namespace kel

#include "harvest/output/resume.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <optional>
#include <utility>

#include "harvest/output/output_file.h"
#include "platform/native_path.h"

namespace kel {

namespace {

constexpr int kFields = 23;

// Reads record lines as the output file writes them: 23 fields, each between
// double quotes (a quote inside doubled), separated by commas, ending in CR LF.
class RecordScanner {
public:
    RecordScanner(ExistingOutput& out, std::uintmax_t start, bool keepFields)
        : out_(out), offset_(start), keepFields_(keepFields) {
        out_.WholeSize = start;
    }

    // False at the first byte that breaks the form; Problem then says where.
    bool Feed(const char* data, std::size_t size) {
        for (std::size_t i = 0; i < size; ++i, ++offset_)
            if (!Step(data[i])) return false;
        return true;
    }

private:
    enum class At { FieldStart, InField, AfterQuote, LineFeed };

    bool Step(char c) {
        switch (at_) {
            case At::FieldStart:
                if (c != '"') return Fail();
                value_.clear();
                at_ = At::InField;
                return true;
            case At::InField:
                if (c == '"')
                    at_ = At::AfterQuote;
                else
                    value_ += c;
                return true;
            case At::AfterQuote:
                if (c == '"') {
                    value_ += c;
                    at_ = At::InField;
                    return true;
                }
                if (++fields_ > kFields) return Fail();
                if (keepFields_) keptFields_.Add(value_);
                if (c == ',') {
                    at_ = At::FieldStart;
                    return true;
                }
                if (c != '\r' || fields_ != kFields) return Fail();
                at_ = At::LineFeed;
                return true;
            case At::LineFeed:
                if (c != '\n') return Fail();
                ++out_.DoneUrls[value_];  // the last field is the page URL
                ++out_.Records;
                if (keepFields_) {
                    keptFields_.ShrinkToFit();
                    out_.RecordFields.push_back(std::move(keptFields_));
                }
                keptFields_ = ListRecord();
                out_.WholeSize = offset_ + 1;
                fields_ = 0;
                at_ = At::FieldStart;
                return true;
        }
        return Fail();
    }

    bool Fail() {
        // Line 1 is the header; the line being read is the one after the last whole one.
        out_.Problem = std::to_string(out_.Records + 2) +
                       "行目が、このプログラムの書き出す形式ではありません。";
        return false;
    }

    ExistingOutput& out_;
    std::uintmax_t offset_;
    At at_ = At::FieldStart;
    int fields_ = 0;
    std::string value_;
    bool keepFields_;
    ListRecord keptFields_;  // of the line being read
};

// Whether a line feed follows `offset` in the file.
bool HasLineFeedFrom(const std::string& path, std::uintmax_t offset) {
    std::ifstream in(NativePath(path), std::ios::binary);
    in.seekg(static_cast<std::streamoff>(offset));
    for (char c; in.get(c);)
        if (c == '\n') return true;
    return false;
}

ExistingOutput Refused(std::string problem) {
    ExistingOutput out;
    out.Status = ExistingOutput::Kind::Refused;
    out.Problem = std::move(problem);
    return out;
}

// The header line, in the two encodings a run may write.
struct Headers {
    std::string ShiftJis = CsvFileStart(TextEncoding::ShiftJis);
    std::string Utf8 = CsvFileStart(TextEncoding::Utf8);
};

// The file's first bytes, as many as the longer header has (fewer in a shorter
// file); nothing when they cannot be read.
std::optional<std::string> ReadStart(std::ifstream& in, const Headers& headers) {
    std::string start(std::max(headers.ShiftJis.size(), headers.Utf8.size()), '\0');
    in.read(start.data(), static_cast<std::streamsize>(start.size()));
    start.resize(static_cast<std::size_t>(in.gcount()));
    if (in.bad()) return std::nullopt;
    in.clear();
    return start;
}

// The header that `start` is (the beginning of), or nullptr; the encoding it is
// written in goes to `out` unless the file is empty.
const std::string* MatchHeader(const Headers& headers, const std::string& start,
                               ExistingOutput& out) {
    const std::string* header = nullptr;
    for (const TextEncoding encoding : {TextEncoding::ShiftJis, TextEncoding::Utf8}) {
        const std::string& form = encoding == TextEncoding::Utf8 ? headers.Utf8 : headers.ShiftJis;
        const std::size_t common = std::min(form.size(), start.size());
        if (form.compare(0, common, start, 0, common) != 0) continue;
        header = &form;
        if (!start.empty()) out.Encoding = encoding;
    }
    return header;
}

// Reads the record lines that follow the header, which ends at `from`, into
// `out`; returns it, or the refusal of a file damaged before its last line.
ExistingOutput ReadRecords(std::ifstream& in, const std::string& path, std::size_t from,
                           bool keepFields, ExistingOutput out) {
    in.seekg(static_cast<std::streamoff>(from));
    RecordScanner scanner(out, from, keepFields);
    std::array<char, 64 * 1024> buffer;
    while (in) {
        in.read(buffer.data(), buffer.size());
        if (in.bad()) return Refused("ファイルを読み込めません。");
        if (!scanner.Feed(buffer.data(), static_cast<std::size_t>(in.gcount()))) {
            // A break in a last line that has no line end is that line cut short
            // and is dropped with it; a break anywhere else refuses the file.
            if (HasLineFeedFrom(path, out.WholeSize)) {
                ExistingOutput damaged = Refused(out.Problem);
                damaged.HasHeader = true;
                damaged.Encoding = out.Encoding;
                return damaged;
            }
            out.Problem.clear();
            break;
        }
    }
    return out;
}

}  // namespace

ListRecord::ListRecord(const std::vector<std::string>& values) {
    for (const std::string& value : values) Add(value);
}

void ListRecord::Add(std::string_view value) {
    if (count_ == MaxFields) return;
    text_.append(value);
    ends_[count_++] = static_cast<std::uint32_t>(text_.size());
}

std::string_view ListRecord::operator[](std::size_t field) const {
    if (field >= count_) return {};
    const std::uint32_t start = field == 0 ? 0 : ends_[field - 1];
    return std::string_view(text_).substr(start, ends_[field] - start);
}

std::vector<std::string> ListRecord::Values() const {
    std::vector<std::string> values;
    for (std::size_t field = 0; field < count_; ++field) values.emplace_back((*this)[field]);
    return values;
}

ExistingOutput ReadExistingOutput(const std::string& path, bool keepFields) {
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::file_status status = fs::status(NativePath(path), error);
    if (status.type() == fs::file_type::not_found) return {};
    if (status.type() != fs::file_type::regular) return Refused("通常のファイルではありません。");

    std::ifstream in(NativePath(path), std::ios::binary);
    if (!in) return Refused("ファイルを読み込めません。");

    // The header line first, in either encoding. A file holding only the
    // beginning of it (a run stopped as it started) has nothing to keep and is
    // written afresh.
    const Headers headers;
    const std::optional<std::string> start = ReadStart(in, headers);
    if (!start) return Refused("ファイルを読み込めません。");
    ExistingOutput out;
    const std::string* header = MatchHeader(headers, *start, out);
    if (header == nullptr)
        return Refused("1行目が、このプログラムの書き出す見出し行ではありません。");

    out.Status = ExistingOutput::Kind::Resumable;
    if (start->size() < header->size()) return out;
    out.HasHeader = true;
    return ReadRecords(in, path, header->size(), keepFields, std::move(out));
}

const char* EncodingName(TextEncoding encoding) {
    return encoding == TextEncoding::Utf8 ? "UTF-8" : "Shift-JIS";
}

std::optional<TextEncoding> ResumeEncoding(const ExistingOutput& file,
                                           std::optional<TextEncoding> asked,
                                           std::string& refusal) {
    if (!file.Encoding) return asked.value_or(TextEncoding::ShiftJis);
    if (asked && *asked != *file.Encoding) {
        refusal = std::string("このファイルは ") + EncodingName(*file.Encoding) +
                  " で書き出されているため、" + EncodingName(*asked) +
                  " で続きから取得することはできません。続きから取得するには " +
                  EncodingName(*file.Encoding) + " を指定してください。";
        return std::nullopt;
    }
    return file.Encoding;
}

}  // namespace kel

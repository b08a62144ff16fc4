// An output file that an earlier run left, read before a run carries on from it:
// it must be one of ours (the exact header line, then whole record lines), and
// the page URL of every record it holds is done, as often as the file holds it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "common/text.h"

namespace kel {

// The fields of one record (at most 23) in one buffer: a list of many thousand
// salons held in memory costs little more than its text.
class ListRecord {
public:
    ListRecord() = default;
    // A record of `values`: a record is its values, so this converts.
    ListRecord(const std::vector<std::string>& values);
    // Adds the next field; a field beyond the 23rd is left out.
    void Add(std::string_view value);
    // Gives back what the buffer holds beyond the text, once the record is whole.
    void ShrinkToFit() { text_.shrink_to_fit(); }
    std::size_t size() const { return count_; }
    std::string_view operator[](std::size_t field) const;
    std::vector<std::string> Values() const;

private:
    static constexpr std::size_t MaxFields = 23;
    std::string text_;
    std::array<std::uint32_t, MaxFields> ends_{};
    std::uint8_t count_ = 0;
};

struct ExistingOutput {
    enum class Kind {
        Missing,    // no such file: the run starts afresh
        Resumable,  // one of ours: the run appends to it
        Refused,    // not ours or damaged: the file must stay untouched
    };
    Kind Status = Kind::Missing;
    std::string Problem;  // UTF-8, when refused: what is wrong, and where
    // Bytes up to the end of the last whole line. A last line cut short (a crash
    // while it was written) lies beyond and is cut off before the run appends.
    std::uintmax_t WholeSize = 0;
    // Whether the file begins with the whole header line. False for a resumable
    // file that is empty or holds only part of it; a refused file with this set
    // is one of ours that is damaged further on.
    bool HasHeader = false;
    // The encoding the file is written in, read from its first bytes (the UTF-8
    // byte-order mark, or the header's opening quote); none for an empty file.
    std::optional<TextEncoding> Encoding;
    int Records = 0;
    // "ページURL" of every record (CP932) and how many records hold it: a salon
    // listed under two pairs is in the file once per pair.
    std::unordered_map<std::string, int> DoneUrls;
    // The 23 fields of every whole record, in file order, when the reader was
    // asked to keep them (an earlier list to bring up to date or compare).
    std::vector<ListRecord> RecordFields;
};

// With `keepFields`, RecordFields gets every record's fields.
ExistingOutput ReadExistingOutput(const std::string& path, bool keepFields = false);

// The encoding a run that carries on from `file` writes in: the file's own, or
// `asked` (by default Shift-JIS) when the file does not say. When `asked` is the
// other one the run may not carry on: nothing is returned and `refusal` says why
// in plain Japanese, naming both.
std::optional<TextEncoding> ResumeEncoding(const ExistingOutput& file,
                                           std::optional<TextEncoding> asked, std::string& refusal);

// "Shift-JIS" or "UTF-8", as the messages name the encodings.
const char* EncodingName(TextEncoding encoding);

}  // namespace kel

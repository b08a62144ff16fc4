// The string-list stand-ins: a file or text as lines, and the delimited-text cut.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kel {

// A page's lines, held as one buffer of the line texts back to back (their line
// ends dropped) and the offset where each begins. A page of nothing but line
// ends costs four bytes a line, never an allocation per line: at most four
// times the text's size.
//
// Lines end at CR LF, CR or LF; a line end at the very end starts no further
// line, and an empty text has no lines.
class LineList {
public:
    LineList() = default;
    explicit LineList(std::string_view text);

    std::size_t size() const { return starts_.size(); }
    bool empty() const { return starts_.empty(); }
    std::string_view operator[](std::size_t i) const {
        const std::size_t end = i + 1 < starts_.size() ? starts_[i + 1] : text_.size();
        return std::string_view(text_).substr(starts_[i], end - starts_[i]);
    }

    class Iterator {
    public:
        Iterator(const LineList& list, std::size_t i) : list_(&list), i_(i) {}
        std::string_view operator*() const { return (*list_)[i_]; }
        Iterator& operator++() {
            ++i_;
            return *this;
        }
        bool operator==(const Iterator& other) const { return i_ == other.i_; }

    private:
        const LineList* list_;
        std::size_t i_;
    };
    Iterator begin() const { return {*this, 0}; }
    Iterator end() const { return {*this, size()}; }

    std::vector<std::string> Strings() const;

private:
    friend bool LoadLines(const std::string& path, LineList& lines,
                          const std::function<bool()>& stop);
    std::string text_;
    std::vector<std::uint32_t> starts_;
};

// The lines of `text` as separate strings, for small texts (settings files).
std::vector<std::string> SplitLines(std::string_view text);

// Reads a file as lines. Returns false (and no lines) when it cannot be read, is
// too large to index (4 GB), or `stop` (asked between stretches of the file)
// says to stop.
bool LoadLines(const std::string& path, LineList& lines, const std::function<bool()>& stop = {});

// Cuts a text at a delimiter by delimited-text rules, one piece at a time:
// quoted pieces, doubled quotes, empty pieces and a final empty piece. The text
// must outlive the cutter.
class DelimitedCutter {
public:
    DelimitedCutter(std::string_view text, char delimiter, char quote)
        : text_(text), delimiter_(delimiter), quote_(quote) {}
    // Appends the next piece to `*piece` (or skips it when `piece` is null);
    // false when no piece is left.
    bool Next(std::string* piece);

private:
    std::string_view text_;
    char delimiter_;
    char quote_;
    std::size_t pos_ = 0;
    bool finalEmptyPiece_ = false;
};

// Every piece of `text` cut at `delimiter` with `quote` as the quote character.
std::vector<std::string> SplitDelimitedText(std::string_view text, char delimiter, char quote);

}  // namespace kel

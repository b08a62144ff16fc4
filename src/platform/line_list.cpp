#include "platform/line_list.h"

#include <array>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <memory>

#include "platform/native_path.h"

namespace kel {

namespace {

// Cuts a text into lines as it arrives in chunks: a CR LF may straddle two.
class LineSplitter {
public:
    // Calls sink.BeginLine() where a line begins, sink.Text(run) for each run of
    // a line's bytes and sink.EmptyLines(n) for n empty lines in a row.
    template <class Sink>
    void Feed(std::string_view chunk, Sink& sink) {
        std::size_t pos = 0;
        while (pos < chunk.size()) {
            const char c = chunk[pos];
            if (c == '\n' && afterCr_) {
                afterCr_ = false;
                ++pos;
                continue;
            }
            afterCr_ = false;
            if (c == '\n') {
                // A run of LF bytes at once: each ends a line, and each but the
                // first (or every one, at a line's start) is an empty line.
                std::size_t end = chunk.find_first_not_of('\n', pos);
                if (end == std::string_view::npos) end = chunk.size();
                sink.EmptyLines(end - pos - (atLineStart_ ? 0 : 1));
                atLineStart_ = true;
                pos = end;
                continue;
            }
            if (atLineStart_) {
                sink.BeginLine();
                atLineStart_ = false;
            }
            if (c == '\r' || c == '\n') {
                atLineStart_ = true;
                afterCr_ = c == '\r';
                ++pos;
                continue;
            }
            std::size_t end = chunk.find_first_of("\r\n", pos);
            if (end == std::string_view::npos) end = chunk.size();
            sink.Text(chunk.substr(pos, end - pos));
            pos = end;
        }
    }

private:
    bool atLineStart_ = true;
    bool afterCr_ = false;
};

// First pass: how much to reserve, so that the buffers never grow by doubling.
struct LineCounter {
    std::uint64_t lines = 0;
    std::uint64_t bytes = 0;
    void BeginLine() { ++lines; }
    void EmptyLines(std::size_t count) { lines += count; }
    void Text(std::string_view run) { bytes += run.size(); }
};

struct LineFiller {
    std::string& text;
    std::vector<std::uint32_t>& starts;
    void BeginLine() { starts.push_back(static_cast<std::uint32_t>(text.size())); }
    void EmptyLines(std::size_t count) {
        starts.insert(starts.end(), count, static_cast<std::uint32_t>(text.size()));
    }
    void Text(std::string_view run) { text.append(run); }
};

constexpr std::uint64_t MaxIndexedBytes = std::numeric_limits<std::uint32_t>::max();

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// Feeds the whole file to `sink`; false on a read error or when `stop` says so.
template <class Sink>
bool FeedFile(std::FILE* file, Sink& sink, const std::function<bool()>& stop) {
    std::array<char, 64 * 1024> chunk;
    LineSplitter splitter;
    while (const std::size_t n = std::fread(chunk.data(), 1, chunk.size(), file)) {
        if (stop && stop()) return false;
        splitter.Feed(std::string_view(chunk.data(), n), sink);
    }
    return std::ferror(file) == 0;
}

}  // namespace

LineList::LineList(std::string_view text) {
    LineCounter count;
    LineSplitter().Feed(text, count);
    text_.reserve(count.bytes);
    starts_.reserve(count.lines);
    LineFiller fill{text_, starts_};
    LineSplitter().Feed(text, fill);
}

std::vector<std::string> LineList::Strings() const {
    std::vector<std::string> lines;
    lines.reserve(size());
    for (std::string_view line : *this) lines.emplace_back(line);
    return lines;
}

std::vector<std::string> SplitLines(std::string_view text) { return LineList(text).Strings(); }

bool LoadLines(const std::string& path, LineList& lines, const std::function<bool()>& stop) {
    lines = LineList();
    std::error_code error;
    const std::filesystem::path native = NativePath(path);
    if (std::filesystem::is_directory(native, error)) return false;  // opens, but reads nothing
    const std::unique_ptr<std::FILE, FileCloser> file(OpenFile(path, "rb"));
    if (!file) return false;
    const std::uintmax_t size = std::filesystem::file_size(native, error);
    if (error || size > MaxIndexedBytes) return false;
    // Room for the most the file can hold (a line a byte) is reserved up front, so
    // the buffers never grow by copying. Only the part that is filled is ever
    // touched and takes up memory: a page costs its text plus four bytes a line.
    LineList read;
    read.text_.reserve(size);
    read.starts_.reserve(size + 1);
    LineFiller fill{read.text_, read.starts_};
    if (!FeedFile(file.get(), fill, stop) || read.text_.size() > MaxIndexedBytes) return false;
    lines = std::move(read);
    return true;
}

bool DelimitedCutter::Next(std::string* piece) {
    const std::string_view text = text_;
    if (finalEmptyPiece_) {
        finalEmptyPiece_ = false;
        return true;
    }
    if (pos_ >= text.size()) return false;
    const auto append = [piece](std::string_view part) {
        if (piece != nullptr) piece->append(part);
    };
    if (text[pos_] == quote_) {
        // A quoted piece: up to the next quote that is not doubled; each doubled
        // quote inside stands for one.
        const std::size_t begin = piece != nullptr ? piece->size() : 0;
        ++pos_;
        bool closed = false;
        while (pos_ < text.size()) {
            const std::size_t q = text.find(quote_, pos_);
            if (q == std::string_view::npos) break;
            append(text.substr(pos_, q - pos_));
            if (q + 1 < text.size() && text[q + 1] == quote_) {
                append(text.substr(q, 1));
                pos_ = q + 2;
            } else {
                pos_ = q + 1;
                closed = true;
                break;
            }
        }
        if (!closed) {
            // No closing quote: the piece runs to the end of the text, less its
            // last byte.
            if (pos_ < text.size()) append(text.substr(pos_));
            pos_ = text.size();
            if (piece != nullptr && piece->size() > begin) piece->pop_back();
        }
    } else {
        std::size_t end = text.find(delimiter_, pos_);
        if (end == std::string_view::npos) end = text.size();
        append(text.substr(pos_, end - pos_));
        pos_ = end;
    }
    // A delimiter right after the piece belongs to it; one at the very end of the
    // text leaves a final empty piece. Any other byte starts the next piece.
    if (pos_ < text.size() && text[pos_] == delimiter_) {
        ++pos_;
        if (pos_ == text.size()) finalEmptyPiece_ = true;
    }
    return true;
}

std::vector<std::string> SplitDelimitedText(std::string_view text, char delimiter, char quote) {
    std::vector<std::string> pieces;
    DelimitedCutter cutter(text, delimiter, quote);
    while (cutter.Next(&pieces.emplace_back())) {
    }
    pieces.pop_back();
    return pieces;
}

}  // namespace kel

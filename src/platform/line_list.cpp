#include "platform/line_list.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace kel {

std::vector<std::string> SplitLines(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string_view::npos) end = text.size();
        lines.emplace_back(text.substr(pos, end - pos));
        pos = end;
        if (pos < text.size() && text[pos] == '\r') ++pos;
        if (pos < text.size() && text[pos] == '\n') ++pos;
    }
    return lines;
}

bool LoadLines(const std::string& path, std::vector<std::string>& lines) {
    lines.clear();
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) return false;  // opens, but reads nothing
    std::ifstream file(path, std::ios::binary);
    if (!file) return false;
    const std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    if (file.bad()) return false;
    lines = SplitLines(text);
    return true;
}

std::vector<std::string> SplitDelimitedText(std::string_view text, char delimiter, char quote) {
    std::vector<std::string> pieces;
    // One piece per delimiter at most, plus the last: a page of tags makes many.
    pieces.reserve(static_cast<std::size_t>(std::count(text.begin(), text.end(), delimiter)) + 1);
    std::size_t pos = 0;
    while (pos < text.size()) {
        if (text[pos] == quote) {
            // A quoted piece: up to the next quote that is not doubled; each doubled
            // quote inside stands for one.
            std::string piece;
            ++pos;
            bool closed = false;
            while (pos < text.size()) {
                const std::size_t q = text.find(quote, pos);
                if (q == std::string_view::npos) break;
                piece.append(text.substr(pos, q - pos));
                if (q + 1 < text.size() && text[q + 1] == quote) {
                    piece += quote;
                    pos = q + 2;
                } else {
                    pos = q + 1;
                    closed = true;
                    break;
                }
            }
            if (!closed) {
                // No closing quote: the piece runs to the end of the text, less its
                // last byte.
                if (pos < text.size()) piece.append(text.substr(pos));
                pos = text.size();
                if (!piece.empty()) piece.pop_back();
            }
            pieces.push_back(std::move(piece));
        } else {
            std::size_t end = text.find(delimiter, pos);
            if (end == std::string_view::npos) end = text.size();
            pieces.emplace_back(text.substr(pos, end - pos));
            pos = end;
        }
        // A delimiter right after the piece belongs to it; one at the very end of the
        // text leaves a final empty piece. Any other byte starts the next piece.
        if (pos < text.size() && text[pos] == delimiter) {
            ++pos;
            if (pos == text.size()) pieces.emplace_back();
        }
    }
    return pieces;
}

}  // namespace kel

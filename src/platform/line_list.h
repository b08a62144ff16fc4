// The string-list stand-ins: a file or text as lines, and the delimited-text cut.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kel {

// Lines end at CR LF, CR or LF; a line end at the very end starts no further line,
// and an empty text has no lines.
std::vector<std::string> SplitLines(std::string_view text);

// Reads a file as lines. Returns false (and no lines) when it cannot be read.
bool LoadLines(const std::string& path, std::vector<std::string>& lines);

// Cuts `text` at `delimiter` by delimited-text rules with `quote` as the quote
// character: quoted pieces, doubled quotes, empty pieces and a final empty piece.
std::vector<std::string> SplitDelimitedText(std::string_view text, char delimiter, char quote);

}  // namespace kel

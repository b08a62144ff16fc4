// Reader for the postal data files: a JSONP callback around an array of rows,
// each row an array of strings.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace kel {

// Malformed input; the message names the byte offset and what was wrong (UTF-8).
class JsonpError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

using JsonpRow = std::vector<std::string>;

// Parses `name( [[ "...", ... ], ...] );` and returns the rows with their strings
// decoded to UTF-8 (\uXXXX escapes and surrogate pairs included). Anything else,
// such as a number in a row, a broken escape or invalid UTF-8, throws JsonpError.
std::vector<JsonpRow> ParseJsonpRows(std::string_view text);

}  // namespace kel

// A strict reader for the output CSV file, for tests that must prove the file is
// whole: the header line first, then only complete record lines of 23 quoted
// fields (doubled quotes inside a field), each ending in CR LF, and nothing after
// the last CR LF.
#pragma once

#include <string>
#include <vector>

namespace kel::test {

struct StrictCsv {
    std::string Error;               // empty when the file is well-formed; otherwise what is wrong
    std::vector<std::string> Lines;  // each record line's bytes, without CR LF
    std::vector<std::vector<std::string>> Records;  // each record's 23 values, quoting undone
};

StrictCsv ReadStrictCsv(const std::string& content);

}  // namespace kel::test

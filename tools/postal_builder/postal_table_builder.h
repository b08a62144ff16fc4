// Writes the T04_POST table of the postal database from the postal data files.
#pragma once

#include <stdexcept>
#include <string>

namespace kel {

// A build that failed; the message says why in plain Japanese (UTF-8).
class PostalBuildError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads `dataDir`/json/*.json in name order and writes a database keyed with
// `password` to `outPath`: one T04_POST row per ordinary area, in the data's
// order, and an index on Address. The database is written beside `outPath` under
// a temporary name and renamed into place only when complete, so a failed build
// leaves any earlier database untouched. Returns the number of rows.
std::size_t BuildPostalDatabase(const std::string& dataDir, const std::string& password,
                                const std::string& outPath);

}  // namespace kel

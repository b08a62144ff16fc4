// The SQL steps of writing the postal database: a failure ends the build with
// SQLite's own words.
#pragma once

#include <string>

#include "postal/cipher_database.h"

namespace kel {

// Throws PostalBuildError naming what SQLite says of `db`'s last call.
[[noreturn]] void FailToWrite(sqlite3* db);

// Runs `sql` on `db`, or fails as FailToWrite.
void ExecOrFail(sqlite3* db, const std::string& sql);

}  // namespace kel

/*
 * Runs SQL on a SQLite handle and turns a failure into an exception carrying the text SQLite
 * reports.
 */
#include "build_statements.h"

#include "postal_data.h"

namespace kel {

void FailToWrite(sqlite3* db) {
    throw PostalBuildError(std::string("データベースを書けません（") + sqlite3_errmsg(db) + "）。");
}

void ExecOrFail(sqlite3* db, const std::string& sql) {
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) FailToWrite(db);
}

}  // namespace kel

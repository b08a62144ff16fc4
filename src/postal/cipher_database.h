// Keyed SQLCipher connections and statements with owners that close them. Shared
// by the postal lookup, the database builder, tests and benchmarks.
#pragma once

#include <sqlcipher/sqlite3.h>

#include <memory>
#include <string>
#include <string_view>

namespace kel {

struct SqliteClose {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
struct SqliteFinalize {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using SqliteConnection = std::unique_ptr<sqlite3, SqliteClose>;
using SqliteStatement = std::unique_ptr<sqlite3_stmt, SqliteFinalize>;

// Opens `path` with `flags` (SQLITE_OPEN_READONLY never creates a file) and keys
// the connection with `password` (none when empty). A wrong key shows only at the first read, as
// SQLITE_NOTADB. On failure returns null and sets `error` to the engine's message.
SqliteConnection OpenKeyedDatabase(const std::string& path, const std::string& password, int flags,
                                   std::string& error);

// Prepares one statement; null (and `error` set) on failure.
SqliteStatement PrepareStatement(sqlite3* db, std::string_view sql, std::string& error);

}  // namespace kel

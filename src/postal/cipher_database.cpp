#include "postal/cipher_database.h"

namespace kel {

SqliteConnection OpenKeyedDatabase(const std::string& path, const std::string& password, int flags,
                                   std::string& error) {
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(path.c_str(), &raw, flags, nullptr);
    SqliteConnection db(raw);  // a failed open still hands back a handle to close
    if (rc != SQLITE_OK) {
        error = raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc);
        return nullptr;
    }
    // The key goes through the API, never into the text of a statement. An empty
    // password means no key: an encrypted file then fails at the first read.
    if (!password.empty() &&
        sqlite3_key(db.get(), password.data(), static_cast<int>(password.size())) != SQLITE_OK) {
        error = sqlite3_errmsg(db.get());
        return nullptr;
    }
    return db;
}

SqliteStatement PrepareStatement(sqlite3* db, std::string_view sql, std::string& error) {
    sqlite3_stmt* raw = nullptr;
    const int rc = sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &raw, nullptr);
    SqliteStatement statement(raw);
    if (rc != SQLITE_OK) {
        error = sqlite3_errmsg(db);
        return nullptr;
    }
    return statement;
}

}  // namespace kel

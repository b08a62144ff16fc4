/*
 * Builds the database in a temporary file and moves it to its final path as the last step.
 * BuildPostalDatabase writes the area rows, the index and the fallback tables in one transaction
 * and closes the connection before the rename. TemporaryFile owns the unfinished file: if an
 * exception comes before Keep, its destructor deletes it.
 */
#include "postal_table_builder.h"

#include <unistd.h>

#include <filesystem>

#include "build_statements.h"
#include "postal/cipher_database.h"
#include "postal/postal_schema.h"
#include "postal_fallback_tables.h"

namespace kel {

namespace {

namespace fs = std::filesystem;

// Removes the temporary file unless the build got as far as renaming it.
class TemporaryFile {
public:
    // Clears a leftover from an earlier process that had the same id.
    explicit TemporaryFile(std::string path) : path_(std::move(path)) { Remove(); }
    ~TemporaryFile() {
        if (!kept_) Remove();
    }
    const std::string& Path() const { return path_; }
    void Keep() { kept_ = true; }

private:
    void Remove() {
        // Errors are dropped on purpose: the files are often absent, and the destructor must not
        // throw.
        std::error_code ec;
        fs::remove(path_, ec);
        // SQLite puts its rollback journal beside the database under this suffix.
        fs::remove(path_ + "-journal", ec);
    }
    std::string path_;
    bool kept_ = false;
};

}  // namespace

void BuildPostalDatabase(const std::vector<PostalArea>& areas, const std::string& password,
                         const std::string& outPath) {
    // Declared outside the block so that it outlives the connection, which is thus closed before
    // the file is renamed or deleted.
    TemporaryFile temporary(outPath + ".tmp" + std::to_string(getpid()));
    {
        std::string error;
        SqliteConnection db = OpenKeyedDatabase(temporary.Path(), password,
                                                SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, error);
        if (!db) throw PostalBuildError(temporary.Path() + " を作れません（" + error + "）。");
        ExecOrFail(db.get(), "BEGIN");
        const std::string columns = std::string(kPostalAddressColumn) + ", " + kPostalCodeColumn;
        ExecOrFail(db.get(), std::string("CREATE TABLE ") + kPostalAreaTable + "(" +
                                 kPostalAddressColumn + " TEXT, " + kPostalCodeColumn + " TEXT)");
        auto insert = PrepareStatement(
            db.get(),
            std::string("INSERT INTO ") + kPostalAreaTable + "(" + columns + ") VALUES(?1, ?2)",
            error);
        if (!insert) FailToWrite(db.get());
        for (const PostalArea& area : areas) {
            const std::string key = PostalAreaKey(area);
            // Bound without a copy: `key` lives to the end of the loop body, past the step that
            // reads it.
            sqlite3_bind_text(insert.get(), 1, key.data(), static_cast<int>(key.size()),
                              SQLITE_STATIC);
            sqlite3_bind_text(insert.get(), 2, area.Code.data(), static_cast<int>(area.Code.size()),
                              SQLITE_STATIC);
            const int rc = sqlite3_step(insert.get());
            sqlite3_reset(insert.get());
            if (rc != SQLITE_DONE) FailToWrite(db.get());
        }
        // Equal keys keep their insertion order in the index, so the first row a
        // lookup gets is the data's first.
        ExecOrFail(db.get(), std::string("CREATE INDEX ") + kPostalAreaIndex + " ON " +
                                 kPostalAreaTable + "(" + kPostalAddressColumn + ")");
        WriteFallbackTables(db.get(), areas);
        ExecOrFail(db.get(), "COMMIT");
    }
    std::error_code ec;
    // Both paths are in the same folder, so this replaces an earlier database in one step.
    fs::rename(temporary.Path(), outPath, ec);
    if (ec) throw PostalBuildError(outPath + " に置けません（" + ec.message() + "）。");
    temporary.Keep();
}

}  // namespace kel

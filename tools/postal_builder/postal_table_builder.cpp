#include "postal_table_builder.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "common/text.h"
#include "extract/cipher_database.h"
#include "extract/postal_lookup.h"
#include "jsonp_rows.h"

namespace kel {

namespace {

namespace fs = std::filesystem;

// Column positions in a data row.
constexpr std::size_t kCode = 0, kPrefecture = 1, kCity = 2, kTown = 3, kOffice = 5;

bool AllDigits(std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool AllLowerLetters(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= 'a' && c <= 'z'; });
}

enum class RowKind { Area, Header, Office };

// Areas carry "_" and seven digits. Each file starts with header rows whose code is
// "_" and the file's three digits (with letters after them in the first file);
// rows naming an office are single large offices, not areas.
RowKind Classify(const JsonpRow& row, const std::string& where) {
    if (row.size() <= kOffice) throw PostalBuildError(where + ": 列が足りません。");
    const std::string_view code = row[kCode];
    if (code.size() >= 4 && code[0] == '_' && AllDigits(code.substr(1, 3)) &&
        AllLowerLetters(code.substr(4))) {
        return RowKind::Header;
    }
    if (code.size() != 8 || code[0] != '_' || !AllDigits(code.substr(1))) {
        throw PostalBuildError(where + ": 郵便番号「" + std::string(code) +
                               "」が正しくありません。");
    }
    return row[kOffice].empty() ? RowKind::Area : RowKind::Office;
}

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    if (!in) throw PostalBuildError(path.string() + " を読めません。");
    return content.str();
}

std::vector<fs::path> DataFiles(const std::string& dataDir) {
    const fs::path folder = fs::path(dataDir) / "json";
    std::error_code ec;
    std::vector<fs::path> files;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->path().extension() == ".json" && it->is_regular_file()) files.push_back(it->path());
    }
    if (ec) throw PostalBuildError(folder.string() + " を読めません（" + ec.message() + "）。");
    if (files.empty()) throw PostalBuildError(folder.string() + " に郵便番号データがありません。");
    std::sort(files.begin(), files.end());
    return files;
}

void Exec(sqlite3* db, const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        const std::string text = message ? message : sqlite3_errmsg(db);
        sqlite3_free(message);
        throw PostalBuildError("データベースを書けません（" + text + "）。");
    }
}

// Removes the temporary file unless the build got as far as renaming it.
class TemporaryFile {
public:
    explicit TemporaryFile(std::string path) : path_(std::move(path)) { Remove(); }
    ~TemporaryFile() {
        if (!kept_) Remove();
    }
    const std::string& Path() const { return path_; }
    void Keep() { kept_ = true; }

private:
    void Remove() {
        std::error_code ec;
        fs::remove(path_, ec);
        fs::remove(path_ + "-journal", ec);
    }
    std::string path_;
    bool kept_ = false;
};

std::size_t WriteRows(sqlite3* db, const std::vector<fs::path>& files) {
    std::string error;
    auto insert = PrepareStatement(db, "INSERT INTO T04_POST(Address, Code) VALUES(?1, ?2)", error);
    if (!insert) throw PostalBuildError("データベースを書けません（" + error + "）。");
    std::size_t count = 0;
    for (const auto& file : files) {
        std::vector<JsonpRow> rows;
        try {
            rows = ParseJsonpRows(ReadFile(file));
        } catch (const JsonpError& e) {
            throw PostalBuildError(file.string() + ": " + e.what());
        }
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const JsonpRow& row = rows[i];
            if (Classify(row, file.string() + " " + std::to_string(i + 1) + " 行目") !=
                RowKind::Area) {
                continue;
            }
            // Exactly what the lookup makes of an address that starts with this area.
            const std::string key =
                PostalKey(ToHalfWidth(Utf8ToShiftJis(row[kPrefecture] + row[kCity] + row[kTown])));
            const std::string code = row[kCode].substr(1);
            sqlite3_bind_text(insert.get(), 1, key.data(), static_cast<int>(key.size()),
                              SQLITE_STATIC);
            sqlite3_bind_text(insert.get(), 2, code.data(), static_cast<int>(code.size()),
                              SQLITE_STATIC);
            const int rc = sqlite3_step(insert.get());
            sqlite3_reset(insert.get());
            if (rc != SQLITE_DONE) {
                throw PostalBuildError(std::string("データベースを書けません（") +
                                       sqlite3_errmsg(db) + "）。");
            }
            ++count;
        }
    }
    if (count == 0) throw PostalBuildError("郵便番号データに地域の行がありません。");
    return count;
}

}  // namespace

std::size_t BuildPostalDatabase(const std::string& dataDir, const std::string& password,
                                const std::string& outPath) {
    const std::vector<fs::path> files = DataFiles(dataDir);
    TemporaryFile temporary(outPath + ".tmp" + std::to_string(getpid()));
    std::size_t count = 0;
    {
        std::string error;
        SqliteConnection db = OpenKeyedDatabase(temporary.Path(), password,
                                                SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, error);
        if (!db) throw PostalBuildError(temporary.Path() + " を作れません（" + error + "）。");
        Exec(db.get(), "BEGIN");
        Exec(db.get(), "CREATE TABLE T04_POST(Address TEXT, Code TEXT)");
        count = WriteRows(db.get(), files);
        Exec(db.get(), "CREATE INDEX T04_POST_Address ON T04_POST(Address)");
        Exec(db.get(), "COMMIT");
    }
    std::error_code ec;
    fs::rename(temporary.Path(), outPath, ec);
    if (ec) throw PostalBuildError(outPath + " に置けません（" + ec.message() + "）。");
    temporary.Keep();
    return count;
}

}  // namespace kel

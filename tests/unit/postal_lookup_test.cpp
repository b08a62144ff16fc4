#include "postal/postal_lookup.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "common/text.h"
#include "postal/cipher_database.h"
#include "support/environment.h"
#include "support/temp_dir.h"

namespace kel {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const char* const kPassword = "pw'4\"x";  // quotes in a password must not matter

std::string ShiftJis(const std::string& utf8) { return Utf8ToShiftJis(utf8); }

// Returns void because gtest's fatal ASSERT macros need it. A failed ASSERT leaves only this
// helper, so the calling test runs on with the failure recorded.
void Exec(sqlite3* db, const std::string& sql) {
    char* message = nullptr;
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message), SQLITE_OK) << message;
}

// The create flag lets this both build new files and open an existing one as a rival writer. It
// uses EXPECT, since ASSERT cannot be used in a function that returns a value.
SqliteConnection OpenForWriting(const std::string& path, const std::string& password) {
    std::string error;
    auto db = OpenKeyedDatabase(path, password, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, error);
    EXPECT_TRUE(db) << error;
    return db;
}

// A T04_POST table with rows of (CP932 address key, code), in the given order.
void MakeDatabase(const std::string& path, const std::string& password,
                  const std::vector<std::pair<std::string, std::string>>& rows) {
    auto db = OpenForWriting(path, password);
    Exec(db.get(), "CREATE TABLE T04_POST(Address TEXT, Code TEXT)");
    std::string error;
    // Declared after db, so it is destroyed first: a statement has to be finalized before its
    // connection closes.
    auto insert = PrepareStatement(db.get(), "INSERT INTO T04_POST VALUES(?1, ?2)", error);
    ASSERT_TRUE(insert) << error;
    for (const auto& [address, code] : rows) {
        // The explicit byte length and SQLITE_TRANSIENT make SQLite copy exactly these CP932
        // bytes, so the loop's strings need not outlive the call.
        sqlite3_bind_text(insert.get(), 1, address.data(), static_cast<int>(address.size()),
                          SQLITE_TRANSIENT);
        sqlite3_bind_text(insert.get(), 2, code.data(), static_cast<int>(code.size()),
                          SQLITE_TRANSIENT);
        ASSERT_EQ(sqlite3_step(insert.get()), SQLITE_DONE);
        // SQLite refuses new bindings on a statement that has been stepped but not reset, so
        // without this the second row would fail.
        sqlite3_reset(insert.get());
    }
    // The index is not unique, which lets the fixture store the same address twice.
    Exec(db.get(), "CREATE INDEX T04_POST_Address ON T04_POST(Address)");
}

TEST(PostalKey, NormalisesAndCutsAtFirstDigit) {
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"北海道札幌市中央区北1条西2丁目1-1", "北海道札幌市中央区北一条西"},
        {"東京都渋谷区神宮前一丁目5-3", "東京都渋谷区神宮前"},
        {"東京都渋谷区神宮前1丁目5-3", "東京都渋谷区神宮前"},
        {"東京都渋谷区神宮前九丁目", "東京都渋谷区神宮前"},
        // Only one to nine are listed: 十一丁目 keeps its 十.
        {"東京都千代田区大手町十一丁目2", "東京都千代田区大手町十"},
        {"北海道札幌市中央区北10条西3", "北海道札幌市中央区北十条西"},
        // Two-digit numbers too: "11条" must not become "1一条" and be cut to "西野",
        // which is a town of its own.
        {"北海道札幌市西区西野11条2丁目3-4", "北海道札幌市西区西野十一条"},
        {"北海道札幌市北区北20条西3", "北海道札幌市北区北二十条西"},
        {"北海道札幌市北区北21条西3", "北海道札幌市北区北二十一条西"},
        {"北海道札幌市北区北99条", "北海道札幌市北区北九十九条"},
        {"北海道札幌市北区北100条", "北海道札幌市北区北"},
        {"北海道札幌市北区北05条", "北海道札幌市北区北"},
        {"茨城県つくば市大字小野崎小字東原123", "茨城県つくば市小野崎東原"},
        {"1-2-3 渋谷ビル", ""},
        {"東京都渋谷区神宮前", "東京都渋谷区神宮前"},
        {"", ""},
    };
    for (const auto& [address, key] : cases) {
        EXPECT_EQ(PostalKey(ShiftJis(address)), ShiftJis(key)) << address;
    }
}

TEST(PostalKey, LeavesDoubleByteCharactersWhole) {
    // "ソ" is 0x83 0x5C: its trail byte is ASCII "\", and no CP932 trail byte is a digit.
    EXPECT_EQ(PostalKey(ShiftJis("東京都ソ町ソ3")), ShiftJis("東京都ソ町ソ"));
}

TEST(FormatPostalCode, PutsHyphenAfterThirdCharacter) {
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"1234567", "〒123-4567"},
        {"0600000", "〒060-0000"},
        {"12", "〒12-"},
        {"123", "〒123-"},
        {"", ""},
    };
    for (const auto& [code, formatted] : cases) {
        EXPECT_EQ(FormatPostalCode(code), ShiftJis(formatted)) << code;
    }
}

class PostalDatabaseTest : public ::testing::Test {
protected:
    void SetUp() override {
        MakeDatabase(path_, kPassword,
                     {
                         {ShiftJis("北海道札幌市中央区北一条西"), "0600001"},
                         {ShiftJis("東京都渋谷区神宮前"), "1500001"},
                         {ShiftJis("東京都渋谷区神宮前"), "1509999"},  // later duplicate
                         {ShiftJis("東京都渋谷"), "1500000"},          // exactly 10 bytes
                         {ShiftJis("東京都渋谷A"), "1500002"},         // 11 bytes
                         {ShiftJis("東京都港区O'Hara町"), "1050000"},
                         {ShiftJis("東京都港区短い番号"), "12"},
                         {ShiftJis("東京都港区番号なし"), ""},
                     });
    }

    std::string Lookup(const std::string& utf8Address) {
        return ShiftJisToUtf8(lookup_.LookupPostalCode(ShiftJis(utf8Address)));
    }

    // The order of these members matters: each initializer uses the one before it, and on
    // destruction the lookup goes before the folder that holds its file.
    TempDir folder_;
    std::string path_ = folder_.File("kel_data.db");
    // Constructed before SetUp has written the file, so the constructor must not need the database
    // to exist.
    PostalDatabase lookup_{path_, kPassword};
};

// A stored empty code and an absent key give the same empty answer. The quoted address is cut at
// its first digit, which leaves a key ending in an open quote; it must match no row and cause no
// SQL error.
TEST_F(PostalDatabaseTest, LooksUpNormalisedKey) {
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"北海道札幌市中央区北1条西2丁目1-1", "〒060-0001"},
        {"東京都渋谷区神宮前一丁目2番3号", "〒150-0001"},  // first row of two
        {"東京都渋谷区神宮前1-2-3 渋谷ビル2F", "〒150-0001"},
        {"東京都渋谷A", "〒150-0002"},            // 11 bytes: looked up
        {"東京都渋谷", ""},                       // 10 bytes: never looked up
        {"東京都港区O'Hara町1-1", "〒105-0000"},  // apostrophe is plain text
        {"東京都港区O'Hara町' OR '1'='1", ""},    // ... and never part of the SQL
        {"東京都港区短い番号1", "〒12-"},
        {"東京都港区番号なし1", ""},
        {"1-2-3 東京都渋谷区神宮前", ""},
        {"大阪府大阪市北区梅田1-1", ""},
    };
    for (const auto& [address, code] : cases) EXPECT_EQ(Lookup(address), code) << address;
}

TEST_F(PostalDatabaseTest, ShortAddressNeverTouchesDatabase) {
    PostalDatabase missing(folder_.File("missing.db"), kPassword);
    EXPECT_EQ(missing.LookupPostalCode(ShiftJis("東京都渋谷")), "");
    EXPECT_THROW(missing.LookupPostalCode(ShiftJis("東京都渋谷A")), PostalDatabaseError);
    // A digit-first address is cut to the empty key but still queried.
    EXPECT_THROW(missing.LookupPostalCode(ShiftJis("1-2-3 東京都渋谷区")), PostalDatabaseError);
}

TEST_F(PostalDatabaseTest, GoodDatabasePassesCheck) {
    EXPECT_EQ(PostalDatabase(path_, kPassword).Open(), "");
}

#ifndef _WIN32  // moves the open database away, which Windows refuses
TEST_F(PostalDatabaseTest, TheDatabaseOpenedUpFrontIsTheOneTheLookupsUse) {
    PostalDatabase lookup(path_, kPassword);
    ASSERT_EQ(lookup.Open(), "");
    // Gone from its folder, the file stays readable through the connection kept open.
    fs::rename(path_, folder_.File("moved.db"));
    EXPECT_EQ(
        ShiftJisToUtf8(lookup.LookupPostalCode(ShiftJis("北海道札幌市中央区北1条西2丁目1-1"))),
        "〒060-0001");
    EXPECT_EQ(lookup.Open(), "");  // already open
}
#endif

TEST_F(PostalDatabaseTest, ProblemsAreReportedByCheckAndLookup) {
    const std::string noTable = folder_.File("no_table.db");
    {
        auto db = OpenForWriting(noTable, kPassword);
        Exec(db.get(), "CREATE TABLE Other(Address TEXT)");
    }
    const std::string plainFile = folder_.File("plain.db");
    std::ofstream(plainFile) << "this is not a database, just some text that is long enough";

    struct Case {
        std::string path;
        std::string password;
        std::string says;
    };
    const std::vector<Case> cases = {
        {folder_.File("missing.db"), kPassword, "が見つかりません"},
        {path_, "wrong", "パスワードが違う"},
        {path_, "", "パスワードが違う"},
        {noTable, kPassword, "表 T04_POST がありません"},
        {plainFile, kPassword, "パスワードが違うか、データベースのファイルではありません"},
        {folder_.File(""), kPassword, "ファイルではありません"},
    };
    for (const auto& c : cases) {
        const std::string message = PostalDatabase(c.path, c.password).Open();
        EXPECT_NE(message.find(c.says), std::string::npos) << c.path << ": " << message;
        if (!c.password.empty()) {
            EXPECT_EQ(message.find(c.password), std::string::npos);
        }

        PostalDatabase lookup(c.path, c.password);
        try {
            lookup.LookupPostalCode(ShiftJis("北海道札幌市中央区北1条西2丁目"));
            ADD_FAILURE() << c.path << ": no error";
        } catch (const PostalDatabaseError& e) {
            EXPECT_EQ(e.what(), message);
        }
    }
    EXPECT_FALSE(fs::exists(folder_.File("missing.db")));  // opening never creates it
}

TEST_F(PostalDatabaseTest, LockedDatabaseIsAnErrorNotAnEmptyCode) {
    PostalDatabase lookup(path_, kPassword, 50ms);
    const std::string address = ShiftJis("北海道札幌市中央区北1条西2丁目1-1");
    ASSERT_EQ(ShiftJisToUtf8(lookup.LookupPostalCode(address)), "〒060-0001");

    auto writer = OpenForWriting(path_, kPassword);
    // Between lookups the reader holds no lock, so a writer can take the file ...
    Exec(writer.get(), "BEGIN EXCLUSIVE");
    // ... and while it does, a lookup fails loudly.
    try {
        lookup.LookupPostalCode(address);
        ADD_FAILURE() << "no error while locked";
    } catch (const PostalDatabaseError& e) {
        EXPECT_NE(std::string(e.what()).find("使用中"), std::string::npos) << e.what();
    }
    Exec(writer.get(), "ROLLBACK");
    EXPECT_EQ(ShiftJisToUtf8(lookup.LookupPostalCode(address)), "〒060-0001");
}

TEST(PostalBusyTimeout, OnlyATestPortalOnThisMachineShortensIt) {
    test::SetEnvironment("KELMORA_TEST_BUSY_WAIT_MS", "100");
    EXPECT_EQ(PostalBusyTimeout("https://127.0.0.1:8443", TestWaits::FromEnvironment()), 100ms);
    EXPECT_EQ(PostalBusyTimeout("https://portal.example", TestWaits::FromEnvironment()), 5s);
    test::SetEnvironment("KELMORA_TEST_BUSY_WAIT_MS", "60000");  // never longer
    EXPECT_EQ(PostalBusyTimeout("https://127.0.0.1:8443", TestWaits::FromEnvironment()), 5s);
    test::UnsetEnvironment("KELMORA_TEST_BUSY_WAIT_MS");
    EXPECT_EQ(PostalBusyTimeout("https://127.0.0.1:8443", TestWaits::FromEnvironment()), 5s);
}

}  // namespace
}  // namespace kel

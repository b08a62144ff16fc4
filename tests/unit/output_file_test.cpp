/*
 * Checks the CSV output from the text of a line to the bytes on disk. The header and BuildCsvLine
 * are tested as plain strings without a line end. CsvFile then has to add CR LF, put each line on
 * disk at once, count whole lines and refuse targets that are not regular files. The file tests
 * work in a folder of their own, made before and removed after each test.
 */
#include "harvest/output/output_file.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "common/text.h"

namespace kel {
namespace {

// Binary mode keeps CR LF as two bytes on Windows too, so the comparison sees exactly what was
// written. A file that cannot be opened gives an empty string.
std::string ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(CsvHeaderLine, IsTheFixedLabelLineInShiftJis) {
    const std::string& header = CsvHeaderLine();
    // The size is in Shift_JIS bytes: 201 for the labels, 46 for the quotes around 23 labels and
    // 22 for the commas. A label changed by accident would most likely change this sum.
    EXPECT_EQ(header.size(), 269u);
    EXPECT_EQ(
        ShiftJisToUtf8(header),
        "\"店舗コード\",\"店舗名\",\"店舗名カナ\",\"紹介文\",\"条件等\",\"分類\",\"電話番号\","
        "\"郵便番号\",\"住所\",\"アクセス・道案内\",\"営業時間\",\"定休日\",\"支払い方法\","
        "\"お店のホームページ\",\"カット価格\",\"設備／席数\",\"スタッフ数\",\"駐車場\","
        "\"こだわり条件\",\"備考\",\"サロン平均点\",\"口コミ数\",\"ページURL\"");
    // The full-width solidus of 設備／席数 is 0x81 0x5E.
    EXPECT_NE(header.find("\x90\xdd\x94\xf5\x81\x5e\x90\xc8\x90\x94"), std::string::npos);
}

TEST(BuildCsvLine, QuotesEveryValueAndDoublesInnerQuotes) {
    struct Case {
        std::vector<std::string> values;
        std::string line;
    };
    const Case cases[] = {
        {{"a", "b"}, R"("a","b")"},
        {{"", "", ""}, R"("","","")"},
        // A comma stays inside its quotes; a double quote is doubled (RFC 4180).
        {{"1,2", "say \"hi\"", "\""}, R"("1,2","say ""hi""","""")"},
        // CP932 bytes pass unchanged, also a trail byte equal to a backslash.
        {{"\x83\x5c", "\x81\x7c"}, "\"\x83\x5c\",\"\x81\x7c\""},
    };
    for (const Case& c : cases) EXPECT_EQ(BuildCsvLine(c.values), c.line);

    // Empty values keep their place: 23 pairs of quotes and 22 commas make 68 bytes, so a record
    // without data still lines up with the header.
    const std::string allEmpty = BuildCsvLine(std::vector<std::string>(23));
    EXPECT_EQ(allEmpty.size(), 23u * 2 + 22);
}

class CsvFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("kelmora-csv-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // An interrupted earlier run may have left a folder of the same name, and its files would
        // mix with this test's.
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::filesystem::path dir_;
};

TEST_F(CsvFileTest, WritesLinesWithCrLfAndNoByteOrderMark) {
    const auto path = dir_ / "out.csv";
    {
        std::ofstream old(path, std::ios::binary);
        old << "earlier content that must disappear";
    }
    // The file is still open when its bytes are read below, so a line left in a buffer would be
    // missed. The line feed inside "y\nz" stays as it is, and only line ends become CR LF.
    CsvFile file;
    ASSERT_TRUE(file.Open(path.string()));
    ASSERT_TRUE(file.WriteLine(CsvHeaderLine()));
    ASSERT_TRUE(file.WriteLine(BuildCsvLine({"x", "y\nz"})));
    // Each line is on disk as soon as it is written.
    EXPECT_EQ(ReadBytes(path), CsvHeaderLine() + "\r\n\"x\",\"y\nz\"\r\n");
    EXPECT_TRUE(file.Close());
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(ReadBytes(path).substr(0, 1), "\"");
}

// Open does not create missing folders. After a failed Open, WriteLine must return false too, so
// that a caller cannot take a lost line for a written one.
TEST_F(CsvFileTest, ReportsFailuresInsteadOfSuccess) {
    CsvFile missingFolder;
    EXPECT_FALSE(missingFolder.Open((dir_ / "no-such-folder" / "out.csv").string()));
    EXPECT_FALSE(missingFolder.WriteLine("x"));
}

#ifndef _WIN32  // named pipes in a folder: Linux only
// Opening a named pipe for writing normally blocks until someone reads from it, which would hang a
// run. The device and the folder must be refused as well, and the pipe must still be there
// afterwards, not replaced by a file.
TEST_F(CsvFileTest, OpensOnlyARegularFileAndNeverWaitsForAPipeReader) {
    const auto pipe = dir_ / "pipe.csv";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    const std::string others[] = {pipe.string(), "/dev/null", dir_.string()};
    for (const std::string& path : others) {
        CsvFile file;
        EXPECT_FALSE(file.Open(path)) << path;  // returns at once: no reader is waited for
    }
    EXPECT_TRUE(std::filesystem::is_fifo(pipe));
}
#endif

TEST_F(CsvFileTest, CountsTheLinesWrittenWhole) {
    CsvFile file;
    ASSERT_TRUE(file.Open((dir_ / "out.csv").string()));
    EXPECT_EQ(file.LinesWritten(), 0);
    ASSERT_TRUE(file.WriteLine(CsvHeaderLine()));
    ASSERT_TRUE(file.WriteLine("\"x\""));
    EXPECT_EQ(file.LinesWritten(), 2);
    ASSERT_TRUE(file.Close());
    EXPECT_EQ(file.LinesWritten(), 2);  // still there for the report after the run
    // Opening again starts a new count, even for the same path. Closing alone keeps the old one.
    ASSERT_TRUE(file.Open((dir_ / "out.csv").string()));
    EXPECT_EQ(file.LinesWritten(), 0);
}

}  // namespace
}  // namespace kel

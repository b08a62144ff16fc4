// Runs kelmora-postal-build on small data folders and reads back what it wrote.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "common/text.h"
#include "postal/postal_lookup.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace kel {
namespace {

namespace fs = std::filesystem;

// Reads in binary so the comparison is byte for byte. A file that can't be opened gives an empty
// string, so a deleted database also fails a comparison with its old content.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The temporary stream closes at the end of the statement, so the content is on disk before a
// program is started. It replaces an existing file but does not create folders, and a failed write
// goes unreported.
void WriteFile(const std::string& path, const std::string& content) {
    std::ofstream(path, std::ios::binary) << content;
}

class PostalBuilderTest : public ::testing::Test {
protected:
    // WriteFile needs data/json to exist first. The password written here has to match the one the
    // tests give to PostalDatabase.
    void SetUp() override {
        fs::create_directories(dir_.File("data/json"));
        WriteFile(config_,
                  "[Site]\r\nMainSiteBase=https://127.0.0.1:8443\r\n"
                  "ClinicSiteBase=https://127.0.0.1:8443\r\n"
                  "[Database]\r\nPassword=ab1234\r\n");
    }

    // Wraps `rows`, the JSON array text, in the callback call the builder expects. The malformed
    // cases bypass this and write the whole file themselves.
    void WriteData(const std::string& name, const std::string& rows) {
        WriteFile(dir_.File("data/json/" + name), "jQuery_jpostal_callback(\n" + rows + "\n);\n");
    }

    // An empty list stands for the normal, complete command line, so a run with no arguments at
    // all can't be asked for here.
    ProgramResult Build(std::vector<std::string> args = {}) {
        if (args.empty()) args = {"--data", dir_.File("data"), "--config", config_, "--out", out_};
        return RunProgram(std::string(KELMORA_BIN_DIR) + "/kelmora-postal-build", args);
    }

    // ToHalfWidth works on the Shift_JIS text, so the conversion comes first and the answer is
    // turned back to UTF-8. Each call makes its own PostalDatabase, so a lookup after a rebuild
    // uses the new file.
    std::string Lookup(const std::string& utf8Address) {
        PostalDatabase db(out_, "ab1234");
        return ShiftJisToUtf8(db.LookupPostalCode(ToHalfWidth(Utf8ToShiftJis(utf8Address))));
    }

    // Files of the output folder other than the inputs: a failed build leaves none.
    std::vector<std::string> Leftovers() const {
        std::vector<std::string> names;
        // Only the top level is read, and the finished database is listed too. The order is
        // unspecified, which matters once more than one name is expected.
        for (const auto& entry : fs::directory_iterator(dir_.Path())) {
            const std::string name = entry.path().filename().string();
            if (name != "data" && name != "config.ini") {
                names.push_back(name);
            }
        }
        return names;
    }

    // Must stay declared before config_ and out_, whose initialisers call it; members are
    // initialised in declaration order.
    TempDir dir_;
    std::string config_ = dir_.File("config.ini");
    std::string out_ = dir_.File("kel_data.db");
};

TEST_F(PostalBuilderTest, WritesAreaRowsInDataOrderUnderLookupKeys) {
    // Written out of order on purpose: files are read in name order.
    WriteData("002.json",
              R"([["_002","\u5317\u6d77\u9053","","","","","","",""],)"
              // Same town as in 001.json: the earlier file's row must win.
              R"(["_0600099","\u5317\u6d77\u9053","\u672d\u5e4c\u5e02\u4e2d\u592e\u533a",)"
              R"("\u5317\u4e00\u6761\u897f","","","","",""]])");
    WriteData("001.json",
              R"([["_000info","","ver","","","","","ver",""],["_001","","","","","","","",""],)"
              // 北一条西 in kanji, as the data writes it.
              R"(["_0600001","\u5317\u6d77\u9053","\u672d\u5e4c\u5e02\u4e2d\u592e\u533a",)"
              R"("\u5317\u4e00\u6761\u897f","","","\ud842\udfb7","",""],)"
              // An office: a single large building, not an area.
              R"(["_1008111","\u6771\u4eac\u90fd","\u5343\u4ee3\u7530\u533a",)"
              R"("\u5927\u624b\u753a","","\u5927\u304d\u306a\u4f1a\u793e","","",""],)"
              // 大字 and full-width digits in the town name.
              R"(["_3000001","\u8328\u57ce\u770c","\u3064\u304f\u3070\u5e02",)"
              R"("\u5927\u5b57\u5c0f\u91ce\u5d0e\uff11\uff10\u6761","","","","",""]])");
    // A file that is not JSON data in the same folder must not disturb the build.
    WriteFile(dir_.File("data/json/index.html"), "<html></html>");

    const ProgramResult run = Build();
    ASSERT_EQ(run.ExitCode, 0) << run.Errors;
    EXPECT_EQ(PostalDatabase(out_, "ab1234").Open(), "");

    // Both writings of the first town give the code from `_0600001`, not `_0600099`. The third
    // address omits 大字 and still matches, and the office's town yields an empty answer because its
    // row is no area.
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"北海道札幌市中央区北1条西2丁目1-1", "〒060-0001"},
        {"北海道札幌市中央区北一条西2丁目", "〒060-0001"},
        {"茨城県つくば市小野崎１０条5-6", "〒300-0001"},
        {"東京都千代田区大手町1-1-1", ""},
    };
    for (const auto& [address, code] : cases) EXPECT_EQ(Lookup(address), code) << address;
    EXPECT_EQ(Leftovers(), std::vector<std::string>{"kel_data.db"});

    // A second build replaces the database whole.
    WriteData("002.json", R"([["_2000000","\u5343\u8449\u770c","\u5343\u8449\u5e02",)"
                          R"("\u4e2d\u592e","","","","",""]])");
    ASSERT_EQ(Build().ExitCode, 0);
    EXPECT_EQ(Lookup("千葉県千葉市中央2-2"), "〒200-0000");
}

TEST_F(PostalBuilderTest, BadInputFailsClearlyAndKeepsTheOldDatabase) {
    struct Case {
        std::string content;  // the whole 001.json
        std::string says;
    };
    const std::string row = R"(["_0600001","a","b","c","","","","",""])";
    // The raw literals keep their backslashes for the builder's parser, while the ordinary ones
    // put real bytes in the file: a tab, \xff, which UTF-8 never uses, a three-byte character cut
    // after two, and \xc0\xaf, an overlong slash.
    const std::vector<Case> cases = {
        {"[" + row + "]", "コールバック名がありません"},
        {"cb([" + row, "「,」か「]」がありません"},
        {"cb([" + row + "]);x", "末尾に余分なデータがあります"},
        {R"(cb([["_0600001","a)", "文字列が閉じていません"},
        {R"(cb([["_0600001","a\x"]]))", "不正なエスケープです"},
        {R"(cb([["_0600001","\u12G4"]]))", "16進数4桁がありません"},
        {R"(cb([["_0600001","\ud842"]]))", "対になっていないサロゲートです"},
        {R"(cb([["_0600001","\ud842\u0041"]]))", "対になっていないサロゲートです"},
        {R"(cb([["_0600001","\udfb7"]]))", "対になっていないサロゲートです"},
        {"cb([[\"_0600001\",\"a\tb\"]])", "制御文字"},
        {"cb([[\"_0600001\",\"\xff\"]])", "UTF-8 として正しくない"},
        {"cb([[\"_0600001\",\"\xe3\x81\"]])", "UTF-8 として正しくない"},
        {"cb([[\"_0600001\",\"\xc0\xaf\"]])", "UTF-8 として正しくない"},
        {R"(cb([["_0600001",1]]))", "文字列がありません"},
        {R"(cb([["_0600001","a"]]))", "列が足りません"},
        {R"(cb([["_06000","a","b","c","","","","",""]]))", "郵便番号「_06000」が正しくありません"},
        {"", "コールバック名がありません"},
    };
    // Written once for all cases, so any case that touches the output shows up in the comparison
    // below. It need not be a real database.
    WriteFile(out_, "the earlier database");
    for (const auto& c : cases) {
        WriteFile(dir_.File("data/json/001.json"), c.content);
        const ProgramResult run = Build();
        EXPECT_EQ(run.ExitCode, 1) << c.content;
        EXPECT_NE(run.Errors.find(c.says), std::string::npos) << c.content << "\n" << run.Errors;
        EXPECT_NE(run.Errors.find("001.json"), std::string::npos) << run.Errors;
        EXPECT_EQ(ReadAll(out_), "the earlier database") << c.content;
        EXPECT_EQ(Leftovers(), std::vector<std::string>{"kel_data.db"}) << c.content;
    }
}

// The steps build on each other: an empty folder, then a file with only a heading row, then a
// valid row, so that the configuration file is the one thing missing.
TEST_F(PostalBuilderTest, MissingInputsAndBadArguments) {
    EXPECT_NE(Build().Errors.find("郵便番号データがありません"), std::string::npos);

    WriteData("001.json", R"([["_001","","","","","","","",""]])");
    EXPECT_NE(Build().Errors.find("地域の行がありません"), std::string::npos);

    WriteData("001.json", R"([["_0600001","a","b","c","","","","",""]])");
    const ProgramResult noConfig =
        Build({"--data", dir_.File("data"), "--config", dir_.File("none.ini"), "--out", out_});
    EXPECT_EQ(noConfig.ExitCode, 1);
    EXPECT_NE(noConfig.Errors.find("設定ファイル"), std::string::npos) << noConfig.Errors;

    // Exit code 2 marks a wrong command line, here an option without its value, a missing --out
    // and an unknown option; 1 marks a build that failed.
    EXPECT_EQ(Build({"--data", dir_.File("data"), "--out"}).ExitCode, 2);
    EXPECT_EQ(Build({"--data", dir_.File("data"), "--config", config_}).ExitCode, 2);
    EXPECT_EQ(Build({"--bogus", "x"}).ExitCode, 2);
    EXPECT_TRUE(Leftovers().empty());
}

}  // namespace
}  // namespace kel

// The command line run in process: what goes to standard output and what to
// standard error on the paths that end before any command runs, and the exit
// code of each; and the postal lookups reading the input stream they are given.
#include "cli/cli_entry.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "cli/cli_options.h"

namespace kel::cli {
namespace {

// One stream written into a temporary file and read back.
class Captured {
public:
    Captured() : file_(std::tmpfile(), &std::fclose) {}
    std::FILE* Stream() const { return file_.get(); }
    std::string Text() const {
        std::fflush(file_.get());
        std::rewind(file_.get());
        std::string text;
        for (int c; (c = std::fgetc(file_.get())) != EOF;) text += static_cast<char>(c);
        return text;
    }

private:
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file_;
};

struct CliResult {
    int ExitCode;
    std::string Out, Err;
};

CliResult RunInProcess(const std::vector<std::string>& args, const std::string& input = "") {
    const Captured out, err, in;
    std::fputs(input.c_str(), in.Stream());
    std::rewind(in.Stream());
    const int exitCode = RunCli(args, {out.Stream(), err.Stream(), in.Stream()});
    return {exitCode, out.Text(), err.Text()};
}

TEST(CliEntry, HelpGoesToStandardOutputAndUsageErrorsToStandardError) {
    const std::string usage = UsageText();
    const struct {
        std::vector<std::string> args;
        CliResult result;
    } cases[] = {
        {{"--help"}, {0, usage, ""}},
        {{"-h", "--frobnicate"}, {0, usage, ""}},
        {{}, {2, "", "kelmora-cli: 何をするかを指定してください。\n\n" + usage}},
        {{"--frobnicate"},
         {2, "", "kelmora-cli: 不明なオプション「--frobnicate」です。\n\n" + usage}},
        {{"-c", "0", "-a", "0", "-o"},
         {2, "", "kelmora-cli: オプション「-o」に値がありません。\n\n" + usage}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(testing::PrintToString(test.args));
        const CliResult result = RunInProcess(test.args);
        EXPECT_EQ(result.ExitCode, test.result.ExitCode);
        EXPECT_EQ(result.Out, test.result.Out);
        EXPECT_EQ(result.Err, test.result.Err);
    }
}

TEST(CliEntry, VersionGoesToStandardOutput) {
    const CliResult result = RunInProcess({"--version"});
    EXPECT_EQ(result.ExitCode, 0);
    EXPECT_TRUE(result.Out.starts_with("kelmora-cli ")) << result.Out;
    EXPECT_NE(result.Out.find("ライセンス全文: "), std::string::npos) << result.Out;
    EXPECT_EQ(result.Err, "");
}

// An item list is checked before the configuration, the postal database or any
// file is looked at; its message is the whole of standard error.
TEST(CliEntry, AnUnknownItemEndsAHarvestBeforeItStarts) {
    const CliResult result = RunInProcess({"-c", "ネイル", "-a", "東京都", "-o", "never-written"});
    EXPECT_EQ(result.ExitCode, 2);
    EXPECT_EQ(result.Out, "");
    EXPECT_TRUE(
        result.Err.starts_with("美容サロン分類「ネイル」は見つかりません。\n指定できるのは "
                               "ヘアサロン、"))
        << result.Err;
    EXPECT_TRUE(result.Err.ends_with("、0 から 5 の番号、または all です。\n")) << result.Err;

    const CliResult region = RunInProcess({"-c", "0", "-a", "関東", "-o", "never-written"});
    EXPECT_EQ(region.ExitCode, 2);
    EXPECT_TRUE(region.Err.starts_with("エリア「関東」は見つかりません。")) << region.Err;
}

// One line out per line in: an empty line gets an empty answer, and the last line
// counts without its line end.
TEST(CliEntry, PostalLookupsReadTheGivenInputLineByLine) {
    const CliResult result =
        RunInProcess({"--postal", "-"}, "大阪府大阪市北区梅田1-13-1\r\n\n福岡県福岡市中央区天神２");
    EXPECT_EQ(result.ExitCode, 0) << result.Err;
    EXPECT_EQ(result.Out, "〒530-0001\n\n〒810-0001\n");
    EXPECT_EQ(result.Err, "");
}

}  // namespace
}  // namespace kel::cli

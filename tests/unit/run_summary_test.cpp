// The summary the command line prints after a run: the lines every run has,
// those only some runs have, and the time taken.
#include "cli/run_summary.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace kel::cli {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

// Each summary is compared whole, so the order of its lines and the absence of the optional ones
// are checked too. The plain run still tells its failed pages at 0, but has no line for skipped
// salons, foreign links or cool-downs.
TEST(RunSummary, TellsWhatTheRunWroteAndWhatItLeftOut) {
    RunCounts plain;
    plain.RecordsWritten = 3;
    RunCounts resumed;
    // The file's total is derived, not given: 5 records before and 14 written make the 19 expected
    // below.
    resumed.RecordsBefore = 5;
    resumed.RecordsWritten = 14;
    resumed.DetailsSkipped = 5;
    resumed.FailedPages = 2;
    resumed.ForeignLinks = 4;
    resumed.ReportPath = "/d/out.failed.tsv";
    resumed.ReportProblem = "失敗ページの一覧を書き込めませんでした。";
    resumed.CoolDowns = 2;
    const struct {
        const char* name;
        RunCounts counts;
        std::string text;
    } cases[] = {
        {"plain run", plain,
         "今回書き込んだ店舗: 3件\n"
         "ファイル内の店舗: 3件（/d/out.csv）\n"
         "読み込めなかったページ: 0件\n"
         "所要時間: 42秒\n"},
        {"resumed run with failures", resumed,
         "今回書き込んだ店舗: 14件\n"
         "ファイル内の店舗: 19件（/d/out.csv）\n"
         "ファイルにあるため飛ばした店舗: 5件\n"
         "読み込めなかったページ: 2件（一覧: /d/out.failed.tsv）\n"
         "ポータル外を指すため読み込まなかったリンク: 4件\n"
         "失敗ページの一覧を書き込めませんでした。\n"
         "サイトのメンテナンスで待機: 2回\n"
         "所要時間: 42秒\n"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(RunSummary(test.counts, "/d/out.csv", seconds(42)), test.text);
    }
}

TEST(RunSummary, TimeTakenInWholeSecondsMinutesAndHours) {
    // Part seconds are cut, not rounded: 59999 ms stays 59秒. Units below the leading one keep two
    // digits, and hours run on past a day: 27 * 3600 + 61 s gives 27時間01分01秒.
    const std::pair<milliseconds, const char*> cases[] = {
        {milliseconds(0), "0秒"},         {milliseconds(59999), "59秒"},
        {seconds(60), "1分00秒"},         {seconds(3599), "59分59秒"},
        {seconds(3600), "1時間00分00秒"}, {seconds(3600 * 27 + 61), "27時間01分01秒"},
    };
    for (const auto& [elapsed, text] : cases) {
        SCOPED_TRACE(text);
        const std::string summary = RunSummary(RunCounts{}, "f.csv", elapsed);
        // The leading newline ties the label to the start of the last line, whatever the lines
        // above it say.
        EXPECT_TRUE(summary.ends_with(std::string("\n所要時間: ") + text + "\n")) << summary;
    }
}

}  // namespace
}  // namespace kel::cli

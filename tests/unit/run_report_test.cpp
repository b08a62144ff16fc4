// What the front ends make of a run: which report of its end wins, its exit
// code, and the status line while it cools down.
#include "harvest/run/run_report.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>

#include "common/text.h"
#include "support/environment.h"

namespace kel {
namespace {

TEST(RunReport, ErrorThenCancelThenWhatWasFoundDecideTheOutcome) {
    using O = RunOutcome;
    using E = RunError;
    using H = HarvestState;
    struct Case {
        O requested;
        E runError;
        H found;
        int failedPages;
        O outcome;
        ExitCode exit;
    };
    const Case cases[] = {
        {O::Normal, E::None, H::RecordWritten, 0, O::Normal, ExitCode::RecordsWritten},
        {O::Normal, E::None, H::NothingYet, 0, O::NothingFound, ExitCode::NothingFound},
        {O::Normal, E::None, H::SiteUnreachable, 0, O::SiteUnreachable, ExitCode::Unreachable},
        // Pages left in the report outrank what was found, nothing included.
        {O::Normal, E::None, H::RecordWritten, 2, O::PagesMissing, ExitCode::PagesMissing},
        {O::Normal, E::None, H::NothingYet, 1, O::PagesMissing, ExitCode::PagesMissing},
        {O::Normal, E::None, H::SiteUnreachable, 5, O::SiteUnreachable, ExitCode::Unreachable},
        {O::Cancelled, E::None, H::RecordWritten, 1, O::Cancelled, ExitCode::Cancelled},
        {O::Normal, E::OutputFile, H::RecordWritten, 1, O::OutputFileError, ExitCode::OutputFile},
        {O::Cancelled, E::None, H::NothingYet, 0, O::Cancelled, ExitCode::Cancelled},
        // A write that failed while the run was stopping is still reported.
        {O::Cancelled, E::RunFailed, H::RecordWritten, 0, O::RunFailed, ExitCode::RunFailed},
    };
    for (const Case& c : cases) {
        RunResult result;
        result.Error = c.runError;
        result.Found = c.found;
        result.Counts.FailedPages = c.failedPages;
        const RunOutcome outcome = OutcomeOfRun(c.requested, result);
        EXPECT_EQ(outcome, c.outcome)
            << static_cast<int>(c.requested) << "/" << static_cast<int>(c.runError);
        EXPECT_EQ(ExitCodeFor(outcome), c.exit) << static_cast<int>(outcome);
    }
}

// A text from the worker must come back unchanged; only an empty one is replaced.
TEST(RunReport, ErrorMessageFallsBackToAPlainTextWhenTheWorkerGaveNone) {
    EXPECT_EQ(EndMessage(RunOutcome::RunFailed, "詳細"), "詳細");
    EXPECT_EQ(EndMessage(RunOutcome::OutputFileError, ""),
              "取得処理中にエラーが発生したため中断しました。");
}

}  // namespace
}  // namespace kel

namespace kel {
namespace {

TEST(RunReport, ACoolDownSaysItsCauseAndWhenTheRunCarriesOnInLocalTime) {
    test::SetEnvironment("TZ", "JST-9");  // Japan, without the time-zone files
    tzset();
    using namespace std::chrono;
    // 2026-01-05 12:30:00 UTC is 21:30 in Tokyo.
    const system_clock::time_point now = sys_days(year(2026) / 1 / 5) + hours(12) + minutes(30);
    struct Case {
        system_clock::duration Left;
        const char* Text;
    };
    const Case cases[] = {
        {minutes(10), "サイトが応答しません（HTTP 503）。21:40 に再開します（残り 10分）"},
        {minutes(3) + seconds(1),
         "サイトが応答しません（HTTP 503）。21:33 に再開します（残り 4分）"},
        {seconds(20), "サイトが応答しません（HTTP 503）。21:30 に再開します（残り 1分）"},
        {seconds(0), "サイトが応答しません（HTTP 503）。21:30 に再開します（残り 1分）"},
    };
    for (const Case& c : cases) EXPECT_EQ(CoolDownText("HTTP 503", now + c.Left, now), c.Text);

    const Timer timer{.WallNow = [now] { return now; }};
    RunState state;
    state.CategoryIndex = 1;
    state.AreaName = Utf8ToShiftJis("東京都");
    // Until the pair's first page is read, its count is not known: 0/0 would say none.
    EXPECT_EQ(ProgressStatusText(state, timer), "ネイルサロン - 東京都 : 件数を確認中…");
    state.DetailsFound = 3;
    state.DoneCount = 3;
    state.ResultCount = 120;
    EXPECT_EQ(ProgressStatusText(state, timer), "ネイルサロン - 東京都 : 3/120件 取得中...");
    state.CoolDownCause = "HTTP 503";
    state.CoolDownUntil = now + minutes(4);
    // The time left is seen at the run's clock, not the machine's.
    EXPECT_EQ(ProgressStatusText(state, timer),
              "ネイルサロン - 東京都 : 3/120件 "
              "サイトが応答しません（HTTP 503）。21:34 に再開します（残り 4分）");
}

}  // namespace
}  // namespace kel

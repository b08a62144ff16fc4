// What the front ends make of a run's end: which report wins, and its exit code.
#include "harvest/run_report.h"

#include <gtest/gtest.h>

namespace kel {
namespace {

TEST(RunReport, CloseThenErrorThenCancelThenWhatWasFoundDecideTheOutcome) {
    using O = RunOutcome;
    using H = HarvestState;
    struct Case {
        O requested, runError;
        H found;
        int failedPages;
        O outcome;
        ExitCode exit;
    };
    const Case cases[] = {
        {O::Normal, O::Normal, H::RecordWritten, 0, O::Normal, ExitCode::RecordsWritten},
        {O::Normal, O::Normal, H::NothingYet, 0, O::NothingFound, ExitCode::NothingFound},
        {O::Normal, O::Normal, H::SiteUnreachable, 0, O::SiteUnreachable, ExitCode::Unreachable},
        // Pages left in the report outrank what was found, nothing included.
        {O::Normal, O::Normal, H::RecordWritten, 2, O::PagesMissing, ExitCode::PagesMissing},
        {O::Normal, O::Normal, H::NothingYet, 1, O::PagesMissing, ExitCode::PagesMissing},
        {O::Normal, O::Normal, H::SiteUnreachable, 5, O::SiteUnreachable, ExitCode::Unreachable},
        {O::Cancelled, O::Normal, H::RecordWritten, 1, O::Cancelled, ExitCode::Cancelled},
        {O::Normal, O::OutputFileError, H::RecordWritten, 1, O::OutputFileError,
         ExitCode::OutputFile},
        {O::Cancelled, O::Normal, H::NothingYet, 0, O::Cancelled, ExitCode::Cancelled},
        // A write that failed while the run was stopping is still reported.
        {O::Cancelled, O::RunFailed, H::RecordWritten, 0, O::RunFailed, ExitCode::RunFailed},
        {O::ClosePending, O::RunFailed, H::RecordWritten, 0, O::ClosePending, ExitCode::Cancelled},
    };
    for (const Case& c : cases) {
        const RunOutcome outcome = OutcomeOfRun(c.requested, c.runError, c.found, c.failedPages);
        EXPECT_EQ(outcome, c.outcome)
            << static_cast<int>(c.requested) << "/" << static_cast<int>(c.runError);
        EXPECT_EQ(ExitCodeFor(outcome), c.exit) << static_cast<int>(outcome);
    }
}

TEST(RunReport, ErrorMessageFallsBackToAPlainTextWhenTheWorkerGaveNone) {
    EXPECT_EQ(EndMessage(RunOutcome::RunFailed, "詳細"), "詳細");
    EXPECT_EQ(EndMessage(RunOutcome::OutputFileError, ""),
              "取得処理中にエラーが発生したため中断しました。");
}

}  // namespace
}  // namespace kel

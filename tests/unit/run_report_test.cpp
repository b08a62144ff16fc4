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
        O outcome;
        ExitCode exit;
    };
    const Case cases[] = {
        {O::Normal, O::Normal, H::RecordWritten, O::Normal, ExitCode::RecordsWritten},
        {O::Normal, O::Normal, H::NothingYet, O::NothingFound, ExitCode::NothingFound},
        {O::Normal, O::Normal, H::SiteUnreachable, O::SiteUnreachable, ExitCode::Unreachable},
        {O::Normal, O::OutputFileError, H::RecordWritten, O::OutputFileError, ExitCode::OutputFile},
        {O::Cancelled, O::Normal, H::NothingYet, O::Cancelled, ExitCode::Cancelled},
        // A write that failed while the run was stopping is still reported.
        {O::Cancelled, O::RunFailed, H::RecordWritten, O::RunFailed, ExitCode::RunFailed},
        {O::ClosePending, O::RunFailed, H::RecordWritten, O::ClosePending, ExitCode::Cancelled},
    };
    for (const Case& c : cases) {
        const RunOutcome outcome = OutcomeOfRun(c.requested, c.runError, c.found);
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

// A run's watch over its pages: every page that could not be read goes to the
// failure report, and a portal that stops answering ends the run.
#include "harvest/run_pages.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "harvest/failure_report.h"
#include "harvest/run_report.h"
#include "platform/line_list.h"
#include "support/harvest_fakes.h"
#include "support/sample_portal.h"

namespace kel {
namespace {

using test::HarvestRig;
using test::MainBase;
using test::MakeSelection;

const std::string Base = MainBase;

std::string OneSalonListing(const std::string& detailUrl) {
    return "<div>\n<option><span class=\"numberOfResult\">1</span>件</option>\n"
           "<h3 class=\"slcHead\"><a href=\"" +
           detailUrl + "\">サロン</a></h3>\n</div>\n";
}

TEST(RunPages, FivePagesInARowWithoutResponseEndTheRunAsUnreachable) {
    HarvestRig rig;
    // The first pair gives a record; then the portal answers no more.
    rig.Pages->Bodies[Base + "/g-nail/pre01/"] = OneSalonListing(Base + "/kr/slnH1/");
    rig.Pages->Bodies[Base + "/kr/slnH1/"] = "<html>\n</html>\n";
    rig.Run(MakeSelection({1}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));

    EXPECT_EQ(rig.Pages->FetchedUrls(PageKind::Listing).size(), 1u + GiveUpAfterSilentPages);
    EXPECT_EQ(rig.Front.HarvestResult, HarvestState::SiteUnreachable);
    EXPECT_EQ(rig.Front.Events().back(), "end");
    EXPECT_EQ(rig.OutputLines().size(), 2u);  // the file is closed whole with its record
    EXPECT_EQ(rig.Front.Counts.RecordsWritten, 1);
    EXPECT_EQ(rig.Front.Counts.FailedPages, GiveUpAfterSilentPages);
    EXPECT_EQ(rig.Front.Counts.ReportPath, FailureReportPath(rig.OutputPath()));
}

TEST(RunPages, AnswersBetweenSilentPagesStartTheCountAgain) {
    HarvestRig rig;
    // Every third listing answers (with no salon): never five silent in a row.
    for (const char* pref : {"pre03", "pre06", "pre09", "pre12"})
        rig.Pages->Bodies[Base + "/g-nail/" + pref + "/"] = "<html>\n</html>\n";
    rig.Run(MakeSelection({1}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));

    // The walk reaches every prefecture (the pages that got no answer are tried
    // once more after it).
    const std::vector<std::string> listings = rig.Pages->FetchedUrls(PageKind::Listing);
    ASSERT_GE(listings.size(), 12u);
    EXPECT_EQ(listings[11], Base + "/g-nail/pre12/");
    EXPECT_EQ(rig.Front.Counts.FailedPages, 8);
}

TEST(RunPages, EveryPageThatCouldNotBeReadIsReportedWithItsPairAndKind) {
    HarvestRig rig;
    rig.Pages->Bodies[Base + "/g-nail/pre13/"] = OneSalonListing(Base + "/kr/slnH1/");
    WriteFile(FailureReportPath(rig.OutputPath()), "stale\r\n");
    rig.Run(MakeSelection({1}, {12, 26}));

    const std::vector<std::string> lines =
        SplitLines(ReadFile(FailureReportPath(rig.OutputPath())).value_or(""));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_TRUE(lines[1].ends_with("\tネイルサロン\t東京都\t詳細\t" + Base + "/kr/slnH1/\t" +
                                   FailureText(DownloadFailure::NoResponse, 0) + "\t1"))
        << lines[1];
    EXPECT_TRUE(lines[2].ends_with("\tネイルサロン\t大阪府\t一覧\t" + Base + "/g-nail/pre27/\t" +
                                   FailureText(DownloadFailure::NoResponse, 0) + "\t1"))
        << lines[2];
}

TEST(RunPages, ANewListingsRunWhoseSearchPageFailedIsNeverNothingFound) {
    HarvestRig rig;
    const std::string search = Base +
                               "/CSP/kr/salonSearch/search/?serviceAreaCd=SA&freeword=NEWOPEN"
                               "&searchGender=ALL&genreCd=GR04&genreAlias=nail";
    rig.Pages->Statuses[search] = 404;
    rig.Run(MakeSelection({1}, {2}, 1));

    ASSERT_EQ(rig.Pages->FetchedUrls(PageKind::Listing), std::vector<std::string>{search});
    const std::vector<std::string> lines =
        SplitLines(ReadFile(FailureReportPath(rig.OutputPath())).value_or(""));
    ASSERT_EQ(lines.size(), 2u);
    // In UTF-8, as in every mode.
    EXPECT_TRUE(lines[1].ends_with("\tネイルサロン\t関東エリア\t検索\t" + search + "\t" +
                                   FailureText(DownloadFailure::HttpStatus, 404) + "\t1"))
        << lines[1];
    const RunOutcome outcome = OutcomeOfRun(RunOutcome::Normal, rig.Front.RunError,
                                            rig.Front.HarvestResult, rig.Front.Counts.FailedPages);
    EXPECT_EQ(outcome, RunOutcome::PagesMissing);
    EXPECT_EQ(EndMessage(outcome, "").find("見つかりませんでした"), std::string::npos);
}

TEST(RunPages, ARunWithoutFailuresLeavesNoReportAndRemovesAStaleOne) {
    HarvestRig rig;
    rig.Pages->Bodies[Base + "/g-nail/pre01/"] = "<html>\n</html>\n";
    WriteFile(FailureReportPath(rig.OutputPath()), "stale\r\n");
    rig.Run(MakeSelection({1}, {0}));
    EXPECT_FALSE(std::filesystem::exists(FailureReportPath(rig.OutputPath())));
    EXPECT_EQ(rig.Front.Counts.FailedPages, 0);
    EXPECT_EQ(rig.Front.Counts.ReportPath, "");
}

}  // namespace
}  // namespace kel

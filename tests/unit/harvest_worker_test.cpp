// The run loop: pair order, progress calls, dispatch, cancel, empty runs and
// errors, over an in-memory portal.
// CTest labels: threads

#include "harvest/run/harvest_worker.h"
#include "net/download.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <new>
#include <stdexcept>
#include <thread>

#include "common/text.h"
#include "harvest/output/output_file.h"
#include "support/harvest_fakes.h"
#include "support/sample_portal.h"

namespace kel {
namespace {

using test::HarvestRig;
using test::MainBase;
using test::MakeSelection;

// A nail-style listing page reporting one salon, linked to `detailUrl`.
std::string SalonListing(const std::string& detailUrl) {
    // The count says 1 and one link follows, so a pair harvested from this page ends with the
    // status "1/1" when its detail page gives a record.
    return "<div>\n"
           "<option><span class=\"numberOfResult\">1</span>件</option>\n"
           "<h3 class=\"slcHead\"><a href=\"" +
           detailUrl +
           "\">サロン</a></h3>\n"
           "</div>\n";
}

TEST(RunLoop, WalksEveryCategoryForEveryAreaInListOrder) {
    HarvestRig rig;
    const std::string base = MainBase;
    // An answer for every listing keeps the fetch list at one entry per pair; a listing without a
    // response would be asked for a second time at the end.
    for (const char* category : {"/g-nail/", "/relax/"})
        for (const char* pref : {"pre03/", "pre13/", "pre27/"})
            rig.Pages->Bodies[base + category + pref] = test::NoSalonListing;
    // Both lists are given out of order on purpose. The run must go through category 1 before 3
    // and areas 2, 12, 26 in turn. Area indexes count from zero, so 2 is "pre03" and 26 is
    // "pre27".
    rig.Run(MakeSelection({3, 1}, {26, 2, 12}));

    // Two categories times three areas make six pairs, the same number that the "reset 6" event
    // carries.
    EXPECT_EQ(rig.State.ProgressTotal, 6);
    EXPECT_EQ(rig.Pages->FetchedUrls(PageKind::Listing),
              (std::vector<std::string>{base + "/g-nail/pre03/", base + "/g-nail/pre13/",
                                        base + "/g-nail/pre27/", base + "/relax/pre03/",
                                        base + "/relax/pre13/", base + "/relax/pre27/"}));
    // One reset, then a step before each pair's harvest; the end comes last.
    const std::vector<std::string> expected = {"reset 6",
                                               "step",
                                               "status 1|岩手県|0/0",
                                               "step",
                                               "status 1|東京都|0/0",
                                               "step",
                                               "status 1|大阪府|0/0",
                                               "step",
                                               "status 3|岩手県|0/0",
                                               "step",
                                               "status 3|東京都|0/0",
                                               "step",
                                               "status 3|大阪府|0/0",
                                               "end"};
    EXPECT_EQ(rig.Front.Events(), expected);
    EXPECT_FALSE(rig.Worker->Running());
}

TEST(RunLoop, DispatchesByModeAndCategory) {
    struct Case {
        int category;
        AreaMode mode;
        std::string listingUrl;
    };
    // Clinics, category 5, live under a base address and a path form of their own; the other
    // categories differ by the path segment after the main base, and category 0 has none.
    const std::string main = MainBase, clinic = test::ClinicBase;
    const Case cases[] = {
        {0, AreaMode::AllStores, main + "/pre01/"},
        {2, AreaMode::AllStores, main + "/g-eyelash/pre01/"},
        {4, AreaMode::AllStores, main + "/esthe/pre01/"},
        {5, AreaMode::AllStores, clinic + "/prefecture01/"},
        {0, AreaMode::NewListings,
         main + "/CSP/bt/salonSearch/search/?serviceAreaCd=SD&freeword=NEWOPEN&searchGender=ALL"
                "&sortType=popular&fromSearchCondition=true&searchConditionPanelOpenFlg=1"},
        {3, AreaMode::NewListings,
         main + "/CSP/kr/salonSearch/search/?serviceAreaCd=SD&freeword=NEWOPEN&searchGender=ALL"
                "&genreAlias=relax"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.listingUrl);
        HarvestRig rig;
        // The same area index 0 means the first prefecture ("pre01") in AllStores mode but the
        // first region ("SD") in NewListings mode, so the mode must be known before the index is
        // turned into an address.
        rig.Run(MakeSelection({c.category}, {0}, c.mode));
        // The page gets no response, so it is asked for once more at the end.
        EXPECT_EQ(rig.Pages->FetchedUrls(PageKind::Listing),
                  (std::vector{c.listingUrl, c.listingUrl}));
    }
}

TEST(RunLoop, ClinicsInNewListingsModeFetchNothingAndShowZeroOfZeroPerRegion) {
    HarvestRig rig;
    // In this mode the indexes 0 and 8 pick regions, not prefectures, as the two region names in
    // the status events show.
    rig.Run(MakeSelection({5}, {0, 8}, AreaMode::NewListings));
    EXPECT_TRUE(rig.Pages->Fetched().empty());
    EXPECT_EQ(rig.Front.StatusEvents(),
              (std::vector<std::string>{"5|北海道エリア|0/0", "5|九州・沖縄エリア|0/0"}));
    // No page was asked for, so the result must not claim that the site is unreachable, although
    // nothing was read.
    EXPECT_EQ(rig.Front.Result().Found, HarvestState::NothingYet);
}

TEST(RunLoop, CancelDuringThirdPairEndsAfterItWithAWholeFile) {
    HarvestRig rig;
    const std::string base = MainBase;
    for (const char* pref : {"pre03", "pre13", "pre27"}) {
        const std::string detail = base + "/kr/slnH" + pref + "/";
        rig.Pages->Bodies[base + "/g-nail/" + pref + "/"] = SalonListing(detail);
        rig.Pages->Bodies[detail] = test::NamedSalonPage;
    }
    HarvestWorker& worker = rig.Make(MakeSelection({1, 3}, {2, 12, 26}));
    // The user cancels while the third pair's detail page is being read.
    rig.Pages->OnFetch = [&](const std::string& url, PageKind) {
        if (url == base + "/kr/slnHpre27/") worker.RequestStop();
    };
    worker.Start();
    worker.Join();

    // The third pair's record is still written; no further pair starts.
    EXPECT_EQ(rig.Pages->FetchedUrls(PageKind::Listing).size(), 3u);
    const std::vector<std::string> lines = rig.OutputLines();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], CsvHeaderLine());
    EXPECT_NE(lines[3].find("slnHpre27"), std::string::npos);
    EXPECT_EQ(rig.Front.StatusEvents().back(), "1|大阪府|1/1");
    EXPECT_EQ(rig.Front.Events().back(), "end");
    EXPECT_FALSE(std::filesystem::exists(rig.PageFilePath()));
    EXPECT_EQ(rig.Front.Result().Found, HarvestState::RecordWritten);
}

TEST(RunLoop, SalonWhoseReadingTheStopCutsShortWritesNoRecord) {
    // A page still being read when the grace after the stop has run out (none
    // here) is given up: a record read so far is not whole, and a resume
    // fetches that salon again.
    HarvestRig rig;
    rig.PageStopGrace = std::chrono::milliseconds(0);
    const std::string base = MainBase;
    const std::string detail = base + "/kr/slnHpre13/";
    rig.Pages->Bodies[base + "/g-nail/pre13/"] = SalonListing(detail);
    rig.Pages->Bodies[detail] = "<h2>サロンデータ</h2>\n<th>住所</th>\n<td>東京都港区</td>\n";
    HarvestWorker& worker = rig.Make(MakeSelection({1}, {12}));
    rig.Pages->OnFetch = [&](const std::string& url, PageKind) {
        if (url == detail) worker.RequestStop();
    };
    worker.Start();
    worker.Join();

    EXPECT_EQ(rig.OutputLines(), std::vector<std::string>{CsvHeaderLine()});
    EXPECT_TRUE(rig.Postal.Addresses.empty());
    EXPECT_EQ(rig.Front.Result().Found, HarvestState::NothingYet);
}

TEST(RunLoop, RunWithoutRecordsLeavesHeaderOnlyAndResultZero) {
    HarvestRig rig;
    rig.Pages->Bodies[std::string(MainBase) + "/pre13/"] = "<html>\n<p>該当なし</p>\n</html>\n";
    rig.Run(MakeSelection({0}, {12}));

    std::ifstream in(rig.OutputPath(), std::ios::binary);
    const std::string content((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(content, CsvHeaderLine() + "\r\n");
    EXPECT_EQ(rig.Front.Result().Found, HarvestState::NothingYet);
    EXPECT_EQ(rig.Front.Result().Error, RunError::None);
    EXPECT_FALSE(std::filesystem::exists(rig.PageFilePath()));
}

TEST(RunLoop, UnreachableSiteIsReportedUntilARecordIsWritten) {
    const std::string base = MainBase;
    {
        HarvestRig rig;  // nothing answers
        rig.Run(MakeSelection({1}, {0, 1}));
        EXPECT_EQ(rig.Front.Result().Found, HarvestState::SiteUnreachable);
    }
    {
        HarvestRig rig;  // the first listing fails, the second gives a record
        rig.Pages->Bodies[base + "/g-nail/pre02/"] = SalonListing(base + "/kr/slnH1/");
        rig.Pages->Bodies[base + "/kr/slnH1/"] = test::NamedSalonPage;
        // Area 2 gets no response either, so a failure after the record must not turn the result
        // back to SiteUnreachable.
        rig.Run(MakeSelection({1}, {0, 1, 2}));
        EXPECT_EQ(rig.Front.Result().Found, HarvestState::RecordWritten);
    }
}

// Runs of one data folder or one file keep out of each other only through the
// locks the front end's preparation takes: a run is never made without them.
TEST(RunLoop, ARunWithoutThePreparationsLocksIsNeverMade) {
    RunState state;
    test::RecordingFrontEnd front{state};
    RunSetup setup;
    setup.Pages = std::make_shared<test::MemoryPageSource>();
    EXPECT_THROW(HarvestWorker(front, state, MakeSelection({1}, {0}), std::move(setup)),
                 std::invalid_argument);
}

TEST(RunLoop, OutputFileThatCannotBeOpenedHarvestsNothing) {
    HarvestRig rig;
    HarvestWorker& worker = rig.Make(MakeSelection({1}, {0}));
    // Since the run's file was locked, it was moved away and a folder took its name.
    std::filesystem::rename(rig.OutputPath(), rig.OutputPath() + ".moved");
    std::filesystem::create_directory(rig.OutputPath());
    worker.Start();
    worker.Join();

    EXPECT_EQ(rig.Front.Result().Error, RunError::OutputFile);
    EXPECT_NE(rig.Front.Result().ErrorText.find(rig.OutputPath()), std::string::npos);
    EXPECT_TRUE(rig.Pages->Fetched().empty());
    EXPECT_EQ(rig.Front.Events(), std::vector<std::string>{"end"});
    EXPECT_FALSE(rig.Worker->Running());
}

#ifndef _WIN32  // wine reports a name too long as a missing folder
TEST(RunLoop, AReportThatCannotBeMadeIsToldOnceWithItsPathAndReasonAndTheRunGoesOn) {
    HarvestRig rig;
    // The list's name fits the file system; its report's, 11 bytes longer, does not.
    rig.OutputName = std::string(245, 'a') + ".csv";
    const std::string base = MainBase;
    std::string listing = "<div>\n<option><span class=\"numberOfResult\">3</span>件</option>\n";
    for (const char* salon : {"/kr/slnH1/", "/kr/slnH2/", "/kr/slnH3/"})
        listing += "<h3 class=\"slcHead\"><a href=\"" + base + salon + "\">サロン</a></h3>\n";
    rig.Pages->Bodies[base + "/g-nail/pre01/"] = listing + "</div>\n";
    rig.Pages->Bodies[base + "/kr/slnH2/"] = test::NamedSalonPage;  // 1 and 3 get no response
    rig.Run(MakeSelection({1}, {0}));

    EXPECT_EQ(rig.Front.Result().Error, RunError::None);
    EXPECT_EQ(rig.Front.Result().Found, HarvestState::RecordWritten);
    EXPECT_EQ(rig.Front.Result().Counts.RecordsWritten, 1);
    EXPECT_EQ(rig.Front.Result().Counts.FailedPages, 2);
    EXPECT_TRUE(rig.Front.Result().Counts.ReportPath.empty());
    const std::string& problem = rig.Front.Result().Counts.ReportProblem;
    EXPECT_EQ(problem, "読み込めなかったページの一覧「" + rig.OutputPath() +
                           ".failed.tsv」を作成できませんでした。\nファイル名が長すぎます。");
}
#endif

TEST(RunLoop, ErrorEscapingAHarvesterEndsTheRunWithTheFileKept) {
    struct Case {
        const char* name;
        std::function<void()> fail;
    };
    const Case cases[] = {
        {"postal", [] { throw PostalDatabaseError("database is locked"); }},
        {"memory", [] { throw std::bad_alloc(); }},
        {"other", [] { throw 42; }},
    };
    const std::string base = MainBase;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HarvestRig rig;
        rig.Pages->Bodies[base + "/g-nail/pre01/"] = SalonListing(base + "/kr/slnH1/");
        rig.Pages->Bodies[base + "/kr/slnH1/"] = test::NamedSalonPage;
        rig.Pages->OnFetch = [&](const std::string& url, PageKind) {
            if (url == base + "/g-nail/pre02/") c.fail();
        };
        rig.Run(MakeSelection({1}, {0, 1, 2}));

        EXPECT_EQ(rig.Front.Result().Error, RunError::RunFailed);
        EXPECT_FALSE(rig.Front.Result().ErrorText.empty());
        EXPECT_EQ(rig.OutputLines().size(), 2u);  // header and the first pair's record
        EXPECT_EQ(rig.Pages->FetchedUrls(PageKind::Listing).size(), 2u);
        EXPECT_EQ(rig.Front.Events().back(), "end");
        EXPECT_FALSE(rig.Worker->Running());
        EXPECT_FALSE(std::filesystem::exists(rig.PageFilePath()));
    }
}

TEST(RunLoop, PageFileThatCannotBeWrittenStopsTheRunWithoutARecordFromThatPage) {
    // A full disk under the page file is the output's disk too (both in one
    // temporary folder here): the output's exit; no permission is another error.
    const std::pair<int, RunError> cases[] = {{ENOSPC, RunError::OutputFile},
                                              {EACCES, RunError::RunFailed}};
    const std::string base = MainBase;
    for (const auto& [error, runError] : cases) {
        SCOPED_TRACE(error);
        HarvestRig rig;
        for (const char* pref : {"pre01", "pre02", "pre03"}) {
            const std::string detail = base + "/kr/slnH" + pref + "/";
            rig.Pages->Bodies[base + "/g-nail/" + pref + "/"] = SalonListing(detail);
            rig.Pages->Bodies[detail] = test::NamedSalonPage;
        }
        rig.Pages->OnFetch = [&, error = error](const std::string& url, PageKind) {
            if (url == base + "/kr/slnHpre02/") throw PageFileError(rig.PageFilePath(), error);
        };
        rig.Run(MakeSelection({1}, {0, 1, 2}));

        EXPECT_EQ(rig.Front.Result().Error, runError);
        const std::string folder = std::filesystem::path(rig.PageFilePath()).parent_path().string();
        EXPECT_NE(rig.Front.Result().ErrorText.find("「" + folder + "」"), std::string::npos)
            << rig.Front.Result().ErrorText;
        const std::vector<std::string> lines = rig.OutputLines();
        ASSERT_EQ(lines.size(), 2u);  // the header and the first pair's record only
        EXPECT_NE(lines[1].find("slnHpre01"), std::string::npos);
        EXPECT_EQ(rig.Pages->FetchedUrls(PageKind::Listing).size(), 2u);
        EXPECT_EQ(rig.Front.Events().back(), "end");
    }
}

// The owner going away mid-run (a window closed at once, a front end torn down)
// stops the run and waits for it before the worker's own parts are destroyed:
// the salon being read still finishes against live objects (under ASan, a use
// of a destroyed part fails the test).
TEST(RunLoop, WorkerDestroyedMidRunStopsAndJoinsBeforeItsPartsGo) {
    HarvestRig rig;
    const std::string base = MainBase;
    rig.Pages->Bodies[base + "/g-nail/pre01/"] = SalonListing(base + "/kr/slnH1/");
    rig.Pages->Bodies[base + "/kr/slnH1/"] = test::NamedSalonPage;
    HarvestWorker& worker = rig.Make(MakeSelection({1}, {0, 1, 2}));
    std::promise<void> reading;
    rig.Pages->OnFetch = [&](const std::string& url, PageKind) {
        if (url != base + "/kr/slnH1/") return;
        reading.set_value();
        // The page is still arriving when the owner lets go of the worker.
        for (int wait = 0; wait < 200 && !worker.StopRequested(); ++wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    worker.Start();
    reading.get_future().wait();
    rig.Worker.reset();

    EXPECT_EQ(rig.Pages->FetchedUrls(PageKind::Listing).size(), 1u);
    EXPECT_EQ(rig.OutputLines().size(), 2u);  // the header and the salon being read
    EXPECT_EQ(rig.Front.Events().back(), "end");
    EXPECT_FALSE(rig.Front.RunningAtEnd());
}

}  // namespace
}  // namespace kel

// A run's watch over its pages: every page that could not be read goes to the
// failure report, a portal that fails page after page is given time (a
// cool-down) before the run carries on, and one that stays down ends the run.
// CTest labels: threads

#include "harvest/pages/run_pages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <numeric>

#include "harvest/output/failure_report.h"
#include "harvest/run/run_report.h"
#include "platform/line_list.h"
#include "support/harvest_fakes.h"
#include "support/sample_portal.h"

namespace kel {
namespace {

using std::chrono::milliseconds;
using std::chrono::minutes;
using test::HarvestRig;
using test::MainBase;
using test::MakeSelection;

const std::string Base = MainBase;

// Takes the index used in the selections, which counts from 0, while the address counts from 1
// with two digits: 0 gives pre01, 8 gives pre09 and 12 gives pre13.
std::string Listing(int prefecture) {
    const std::string number = std::to_string(prefecture + 1);
    return Base + "/g-nail/pre" + (number.size() < 2 ? "0" : "") + number + "/";
}

// The count shown equals the number of links, so the listing agrees with itself: two addresses
// give a count of 2 and two headings.
std::string SalonListing(const std::vector<std::string>& detailUrls) {
    std::string page = "<div>\n<option><span class=\"numberOfResult\">" +
                       std::to_string(detailUrls.size()) + "</span>件</option>\n";
    for (const std::string& url : detailUrls)
        page += "<h3 class=\"slcHead\"><a href=\"" + url + "\">サロン</a></h3>\n";
    return page + "</div>\n";
}

// Serves prefecture `prefecture`'s nail listing with one named salon.
void ServeOneSalon(HarvestRig& rig, int prefecture) {
    // The index is part of the salon's address, so each prefecture served this way has a salon of
    // its own.
    const std::string salon = Base + "/kr/slnH" + std::to_string(prefecture) + "/";
    rig.Pages->Bodies[Listing(prefecture)] = SalonListing({salon});
    rig.Pages->Bodies[salon] = test::NamedSalonPage;
}

// The first `count` indexes in walking order: 3 gives 0, 1, 2.
std::vector<int> Prefectures(int count) {
    std::vector<int> areas(count);
    std::iota(areas.begin(), areas.end(), 0);
    return areas;
}

// No report file gives no lines. A report has one line ahead of its failures, so the first failure
// is at index 1.
std::vector<std::string> ReportLines(const HarvestRig& rig) {
    return SplitLines(ReadFile(FailureReportPath(rig.OutputPath())).value_or(""));
}

// Follows the whole ladder of waits. Prefecture 0 answers, 1 to 5 fail, and each of the six
// cool-downs is followed by one more failing prefecture, 6 to 11. Prefectures 12 to 19 are not
// asked for, which shows that the run gave up and did not just reach its end.
TEST(RunPages, APortalThatStaysDownGetsEveryCoolDownAndThenEndsTheRunAsUnreachable) {
    HarvestRig rig;
    // The first pair gives a record; then the portal answers no more.
    ServeOneSalon(rig, 0);
    rig.Run(MakeSelection({1}, Prefectures(20)));

    // Five failures, one more after each of the six cool-downs, then no request.
    EXPECT_EQ(rig.Pages->FetchedUrls(PageKind::Listing).size(), 1u + 5 + 6);
    // The steps are added up, so the test depends on the time waited in all, 108 minutes, and not
    // on how many steps it was waited in.
    const milliseconds waited =
        std::accumulate(rig.CoolDownSteps.begin(), rig.CoolDownSteps.end(), milliseconds(0));
    EXPECT_EQ(waited, minutes(1 + 2 + 5 + 10 + 30 + 60));
    // The run has a record, but a portal that stayed down outweighs it in the result.
    EXPECT_EQ(rig.Front.Result().Found, HarvestState::SiteUnreachable);
    EXPECT_EQ(rig.Front.Events().back(), "end");
    EXPECT_EQ(rig.OutputLines().size(), 2u);  // the file is closed whole with its record
    EXPECT_EQ(rig.Front.Result().Counts.RecordsWritten, 1);
    // Prefectures 1 to 11: five before the first cool-down and one after each of the six.
    EXPECT_EQ(rig.Front.Result().Counts.FailedPages, 11);
    EXPECT_EQ(rig.Front.Result().Counts.ReportPath, FailureReportPath(rig.OutputPath()));
}

// The way back from an outage: one page read after the wait is enough for the run to go on at its
// normal pace.
TEST(RunPages, AfterACoolDownAPageReadCarriesTheRunOnAndTheStatusSaysWhatHappens) {
    HarvestRig rig;
    // Prefectures 1 to 5 fail (an outage); from prefecture 6 on the portal is back.
    ServeOneSalon(rig, 0);
    for (int prefecture = 6; prefecture < 9; ++prefecture) ServeOneSalon(rig, prefecture);
    // Prefectures 1 to 4 have nothing to serve and count as no response. The fifth failure gets a
    // status of its own, so the cool-down text can be checked to name the last answer.
    rig.Pages->Statuses[Listing(5)] = 503;
    rig.Run(MakeSelection({1}, Prefectures(9)));

    EXPECT_EQ(rig.CoolDownSteps, std::vector<milliseconds>{minutes(1)});
    // Prefecture 0 and then 6, 7 and 8, one salon each.
    EXPECT_EQ(rig.Front.Result().Counts.RecordsWritten, 4);
    EXPECT_EQ(rig.Front.Result().Found, HarvestState::RecordWritten);
    EXPECT_EQ(rig.Front.Result().Counts.FailedPages, 5);
    // The cool-down names the last answer and the pair it waits to read; then the
    // status names that pair again, reading.
    const std::vector<std::string> status = rig.Front.StatusEvents();
    // The last failure was prefecture 5, but the status names index 6, 福島県, the pair whose listing
    // is read after the wait. It stands at 0/0 because nothing of it is known yet.
    const auto cooling = std::find(status.begin(), status.end(), "1|福島県|0/0 cool-down HTTP 503");
    ASSERT_NE(cooling, status.end()) << testing::PrintToString(status);
    // The very next status has to be the same pair without the cool-down text, or the display
    // would go on showing a wait that is over.
    EXPECT_EQ(*std::next(cooling), "1|福島県|0/0");
}

// No page is served, so the first five listings fail and bring on the cool-down in which the stop
// arrives.
TEST(RunPages, TheStopRequestEndsACoolDownAtOnceWithoutAnotherRequest) {
    HarvestRig rig;
    rig.StopInCoolDown = true;
    rig.Run(MakeSelection({1}, Prefectures(10)));

    // Neither the sixth prefecture nor a second try of the five failed pages may follow the stop.
    EXPECT_EQ(rig.Pages->FetchedUrls(PageKind::Listing).size(), 5u);
    EXPECT_EQ(rig.CoolDownSteps.size(), 1u);
    // A stopped run still closes with its end event.
    EXPECT_EQ(rig.Front.Events().back(), "end");
    EXPECT_EQ(rig.Front.Result().Counts.FailedPages, 5);
}

// How each page of a salon ended decides its record through one rule, and the
// page that cost the record is the one noted for the second try (which fetches
// the salon again only for the portal's failures).
TEST(RunPages, HowEachPageOfASalonEndedDecidesItsRecordAndItsSecondTry) {
    // How the test portal answers one address: a body, a 404, a 503, nothing at all, or the stop
    // request coming at that page.
    enum class End { Read, Lasting, Transient, NoResponse, Stopped };
    // One salon's two pages and what must come of them. The fetch counts cover both tries, so 2
    // means that the second try asked for the page again, while FailedPages counts a page that
    // failed in both tries once.
    struct Case {
        const char* Name;
        End Detail;
        End Telephone;
        bool Named;
        int Records;
        bool Number;  // the record holds the telephone number
        int DetailFetches;
        int TelephoneFetches;
        int FailedPages;
    };
    // For example "telephone 503": the detail page is read, the telephone page fails and no record
    // is written. The second try starts the salon over, so both pages are fetched twice, and one
    // failed page is reported. A 404 is not tried again, and a stopped page is no failure at all.
    const Case cases[] = {
        {"all read", End::Read, End::Read, true, 1, true, 1, 1, 0},
        {"detail 404", End::Lasting, End::Read, true, 0, false, 1, 0, 1},
        {"detail 503", End::Transient, End::Read, true, 0, false, 2, 0, 1},
        {"detail no response", End::NoResponse, End::Read, true, 0, false, 2, 0, 1},
        {"detail stopped", End::Stopped, End::Read, true, 0, false, 1, 0, 0},
        // A lasting error leaves the record with an empty telephone.
        {"telephone 404", End::Read, End::Lasting, true, 1, false, 1, 1, 1},
        {"telephone 503", End::Read, End::Transient, true, 0, false, 2, 2, 1},
        {"telephone no response", End::Read, End::NoResponse, true, 0, false, 2, 2, 1},
        {"telephone stopped", End::Read, End::Stopped, true, 0, false, 1, 1, 0},
        {"no salon name", End::Read, End::Read, false, 0, false, 2, 2, 1},
    };
    const std::string salon = Base + "/kr/slnH1/";
    const std::string tel = salon + "tel/";
    for (const Case& c : cases) {
        HarvestRig rig;
        rig.Pages->Bodies[Listing(0)] = SalonListing({salon});
        const auto serve = [&](const std::string& url, End end, const std::string& body) {
            switch (end) {
                case End::Read:
                    rig.Pages->Bodies[url] = body;
                    break;
                case End::Lasting:
                    rig.Pages->Statuses[url] = 404;
                    break;
                case End::Transient:
                    rig.Pages->Statuses[url] = 503;
                    break;
                // Nothing is entered for the address: a page with neither body nor status is one
                // the portal does not answer.
                case End::NoResponse:
                    break;
                case End::Stopped:
                    rig.Pages->Stopped.insert(url);
                    break;
            }
        };
        // The page has a telephone row but no number in it. Leaving out the detailTitle line makes
        // the "no salon name" case, an answer that arrives well but cannot give a record.
        serve(salon, c.Detail,
              std::string("<html>\n") + (c.Named ? "<p class=\"detailTitle\">サロン</p>\n" : "") +
                  "<h2>サロンデータ</h2>\n<th>電話番号</th>\n<td>表示</td>\n</tr>\n</html>\n");
        // The number stands only on this sub-page, so finding it in the record proves that the
        // sub-page was read and used.
        serve(tel, c.Telephone, "<th>電話番号</th>\n<td>03-1111-2222</td>\n");
        rig.Run(MakeSelection({1}, {0}));

        const RunCounts& counts = rig.Front.Result().Counts;
        EXPECT_EQ(counts.RecordsWritten, c.Records) << c.Name;
        const std::vector<std::string> lines = rig.OutputLines();
        // The header and the records. Checked with ASSERT because lines.back() follows.
        ASSERT_EQ(lines.size(), std::size_t(1 + c.Records)) << c.Name;
        // Without a record the last line is the header, which holds no number, so the same check
        // fits the cases with Number false.
        EXPECT_EQ(lines.back().find("\"03-1111-2222\"") != std::string::npos, c.Number) << c.Name;
        EXPECT_EQ(rig.Pages->FetchedUrls(PageKind::Detail).size(), std::size_t(c.DetailFetches))
            << c.Name;
        EXPECT_EQ(rig.Pages->FetchedUrls(PageKind::Telephone).size(),
                  std::size_t(c.TelephoneFetches))
            << c.Name;
        EXPECT_EQ(counts.FailedPages, c.FailedPages) << c.Name;
    }
}

// These pages arrive without an error from the portal, so only their content can show that
// something is wrong. A maintenance page must not pass for a salon without data or a listing
// without salons.
TEST(RunPages, PagesThatAreNotWhatTheyShouldBeAreReportedAndCountAsPortalFailures) {
    struct Case {
        const char* Name;
        std::string Listing;  // prefecture 0's listing
        std::string Detail;   // its salons' pages
        int Records;
        const char* Problem;  // the report's problem, or none
    };
    const std::string salon = Base + "/kr/slnH1/";
    const std::string maintenance = "<html>\n<h1>ただいまメンテナンス中です</h1>\n</html>\n";
    // Problem is the end of the report line and starts with a tab, so it matches whole fields:
    // kind, address, text and the last number. In "count not a number" a readable count of 1 and a
    // salon link follow the unreadable count, and still no record may come of it.
    const Case cases[] = {
        {"named salon", SalonListing({salon}), test::NamedSalonPage, 1, nullptr},
        {"detail without a name", SalonListing({salon}), maintenance, 0,
         "\t詳細\thttps://main.test/kr/slnH1/\t店舗ページとして読めませんでした\t1"},
        {"empty detail", SalonListing({salon}), "", 0,
         "\t詳細\thttps://main.test/kr/slnH1/\t店舗ページとして読めませんでした\t1"},
        {"listing without a count line", maintenance, "", 0,
         "\t一覧\thttps://main.test/g-nail/pre01/"
         "\t一覧ページとして読めませんでした（件数の表示がありま"
         "せん）\t1"},
        {"empty listing", "", "", 0,
         "\t一覧\thttps://main.test/g-nail/pre01/"
         "\t一覧ページとして読めませんでした（件数の表示がありま"
         "せん）\t1"},
        // A count of 0, or one that is not a plain number, is a listing of no salons.
        {"count of 0", "<option><span class=\"numberOfResult\">0</span>件</option>\n", "", 0,
         nullptr},
        {"count not a number",
         "<option><span class=\"numberOfResult\">多数</span>件</option>\n" + SalonListing({salon}),
         test::NamedSalonPage, 0, nullptr},
    };
    for (const Case& c : cases) {
        HarvestRig rig;
        rig.Pages->Bodies[Listing(0)] = c.Listing;
        // Set in every case, even where the listing has no link to the salon; then the page is
        // simply not asked for.
        rig.Pages->Bodies[salon] = c.Detail;
        rig.Run(MakeSelection({1}, {0}));
        EXPECT_EQ(rig.Front.Result().Counts.RecordsWritten, c.Records) << c.Name;
        const std::vector<std::string> report = ReportLines(rig);
        // No expected problem means no report lines at all, not a report without failures.
        if (c.Problem == nullptr) {
            EXPECT_TRUE(report.empty()) << c.Name << ": " << testing::PrintToString(report);
        } else {
            // One line ahead of the failures and one failure. A page that failed again in the
            // second try must not appear twice.
            ASSERT_EQ(report.size(), 2u) << c.Name;
            EXPECT_TRUE(report[1].ends_with(c.Problem)) << c.Name << ": " << report[1];
        }
    }
}

// Answers with the wrong content count towards a cool-down just as missing answers do, here on the
// detail pages within a single listing.
TEST(RunPages, AMaintenancePageServedForEverySalonCoolsTheRunDown) {
    HarvestRig rig;
    std::vector<std::string> salons;
    for (int i = 0; i < 7; ++i) {
        salons.push_back(Base + "/kr/slnH" + std::to_string(i) + "/");
        // Salons 0 to 4 give the five failures in a row that bring on the wait; salons 5 and 6 are
        // served properly and make the two records.
        rig.Pages->Bodies[salons.back()] =
            i < 5 ? "<html>\n<h1>メンテナンス中</h1>\n</html>\n" : test::NamedSalonPage;
    }
    rig.Pages->Bodies[Listing(0)] = SalonListing(salons);
    rig.Run(MakeSelection({1}, {0}));

    EXPECT_EQ(rig.CoolDownSteps, std::vector<milliseconds>{minutes(1)});
    EXPECT_EQ(rig.Front.Result().Counts.RecordsWritten, 2);
    EXPECT_EQ(rig.Front.Result().Counts.FailedPages, 5);
    const std::vector<std::string> status = rig.Front.StatusEvents();
    // The wait falls inside a pair, so the status shows its place: 5 of 7 salons dealt with,
    // failed ones included. There is no HTTP error to name, so the text says that the right pages
    // are not being returned.
    EXPECT_NE(std::find(status.begin(), status.end(),
                        "1|北海道|5/7 cool-down 正しいページが返されません"),
              status.end())
        << testing::PrintToString(status);
}

// Prefectures 0, 1, 3, 4, 6, 7, 9 and 10 fail, eight in all but at most two in a row. Counting
// failures without starting again after an answer would bring a cool-down at the fifth, prefecture
// 6.
TEST(RunPages, AnswersBetweenFailedPagesStartTheCountAgain) {
    HarvestRig rig;
    // Every third listing answers (with no salon): never five failures in a row.
    for (int prefecture : {2, 5, 8, 11})
        rig.Pages->Bodies[Listing(prefecture)] =
            "<option><span class=\"numberOfResult\">0</span>件</option>\n";
    std::size_t coolDownsInWalk = 0;
    // The number of cool-downs is noted at the last request of the walk. The total after the run
    // would not do, because the second try asks for the eight failed pages one after another and
    // may cool down itself.
    rig.Pages->OnFetch = [&](const std::string& url, PageKind) {
        // Prefecture 11 answers, so it is not part of the second try and the number is not
        // overwritten later.
        if (url == Listing(11)) coolDownsInWalk = rig.CoolDownSteps.size();
    };
    rig.Run(MakeSelection({1}, Prefectures(12)));

    // The walk reaches every prefecture without a cool-down (the pages that got
    // no answer are tried once more after it).
    const std::vector<std::string> listings = rig.Pages->FetchedUrls(PageKind::Listing);
    // At least twelve, since the second try adds requests after the walk.
    ASSERT_GE(listings.size(), 12u);
    EXPECT_EQ(listings[11], Listing(11));
    EXPECT_EQ(coolDownsInWalk, 0u);
    // Eight pages, each counted once although it was asked for twice.
    EXPECT_EQ(rig.Front.Result().Counts.FailedPages, 8);
}

// One failure of each kind: 東京都 has a listing whose salon page is not served, and 大阪府 has no
// listing at all.
TEST(RunPages, EveryPageThatCouldNotBeReadIsReportedWithItsPairAndKind) {
    HarvestRig rig;
    rig.Pages->Bodies[Base + "/g-nail/pre13/"] = SalonListing({Base + "/kr/slnH1/"});
    // A report left by an earlier run. The three lines expected below leave no room for it, so it
    // must be replaced and not added to.
    WriteFile(FailureReportPath(rig.OutputPath()), "stale\r\n");
    rig.Run(MakeSelection({1}, {12, 26}));

    const std::vector<std::string> lines = ReportLines(rig);
    ASSERT_EQ(lines.size(), 3u);
    // Everything from the category onwards is compared, so a failure put down to the wrong pair or
    // kind is noticed.
    EXPECT_TRUE(lines[1].ends_with("\tネイルサロン\t東京都\t詳細\t" + Base + "/kr/slnH1/\t" +
                                   FailureText(DownloadFailure::NoResponse, 0) + "\t1"))
        << lines[1];
    EXPECT_TRUE(lines[2].ends_with("\tネイルサロン\t大阪府\t一覧\t" + Base + "/g-nail/pre27/\t" +
                                   FailureText(DownloadFailure::NoResponse, 0) + "\t1"))
        << lines[2];
}

// Without the search page nobody knows whether there are new salons, so the run must not claim
// that there are none.
TEST(RunPages, ANewListingsRunWhoseSearchPageFailedIsNeverNothingFound) {
    HarvestRig rig;
    const std::string search = Base +
                               "/CSP/kr/salonSearch/search/?serviceAreaCd=SA&freeword=NEWOPEN"
                               "&searchGender=ALL&genreCd=GR04&genreAlias=nail";
    rig.Pages->Statuses[search] = 404;
    // In this mode the index names a region, not a prefecture: 2 is 関東エリア, as the report line
    // shows.
    rig.Run(MakeSelection({1}, {2}, AreaMode::NewListings));

    // The search page is the only request, made once: a 404 is lasting and gets no second try.
    ASSERT_EQ(rig.Pages->FetchedUrls(PageKind::Listing), std::vector<std::string>{search});
    const std::vector<std::string> lines =
        SplitLines(ReadFile(FailureReportPath(rig.OutputPath())).value_or(""));
    ASSERT_EQ(lines.size(), 2u);
    // In UTF-8, as in every mode.
    EXPECT_TRUE(lines[1].ends_with("\tネイルサロン\t関東エリア\t検索\t" + search + "\t" +
                                   FailureText(DownloadFailure::HttpStatus, 404) + "\t1"))
        << lines[1];
    // The run itself ended normally; the failed page in its counts is what turns the outcome into
    // PagesMissing.
    const RunOutcome outcome = OutcomeOfRun(RunOutcome::Normal, rig.Front.Result());
    EXPECT_EQ(outcome, RunOutcome::PagesMissing);
    // The message for the user must not contain the words for "not found".
    EXPECT_EQ(EndMessage(outcome, "").find("見つかりませんでした"), std::string::npos);
}

// A listing with a count of 0 is a page properly read, so this run has no failure to report.
TEST(RunPages, ARunWithoutFailuresLeavesNoReportAndRemovesAStaleOne) {
    HarvestRig rig;
    rig.Pages->Bodies[Base + "/g-nail/pre01/"] =
        "<option><span class=\"numberOfResult\">0</span>件</option>\n";
    // If this file stayed, its failures would seem to belong to the new run.
    WriteFile(FailureReportPath(rig.OutputPath()), "stale\r\n");
    rig.Run(MakeSelection({1}, {0}));
    EXPECT_FALSE(std::filesystem::exists(FailureReportPath(rig.OutputPath())));
    EXPECT_EQ(rig.Front.Result().Counts.FailedPages, 0);
    // An empty path tells the front end that there is no report to point to.
    EXPECT_EQ(rig.Front.Result().Counts.ReportPath, "");
}

}  // namespace
}  // namespace kel

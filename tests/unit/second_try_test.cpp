// The second try at the end of a run: which failed pages are tried once more,
// in which order their records come, and how a failed result page carries its
// pair on.
// CTest labels: threads

#include "harvest/run/second_try.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <utility>

#include "harvest/output/failure_report.h"
#include "platform/line_list.h"
#include "support/harvest_fakes.h"
#include "support/sample_portal.h"

namespace kel {
namespace {

using test::HarvestRig;
using test::MakeSelection;

const std::string Main = test::MainBase;

std::string Salon(const std::string& slug) { return Main + "/kr/" + slug + "/"; }

// A nail listing page reporting `count` salons, linking `slugs`, and `after` below.
std::string NailPage(int count, const std::vector<std::string>& slugs,
                     const std::string& after = "") {
    std::string page = "<html>\n<option><span class=\"numberOfResult\">" + std::to_string(count) +
                       "</span>件</option>\n";
    for (const std::string& slug : slugs)
        page += "<h3 class=\"slcHead\"><a href=\"" + Salon(slug) + "\">" + slug + "</a></h3>\n";
    return page + "\n" + after + "\n</html>\n";
}

// A portal whose pages are served from memory; `FailFirst` pages fail on their
// first request only (no response, or the status given), and `MaintenanceFirst`
// pages answer a maintenance page then.
struct Portal {
    HarvestRig Rig;
    std::map<std::string, int> Requests;
    std::map<std::string, long> FailFirst;  // 0: no response
    std::set<std::string> MaintenanceFirst;

    Portal() {
        // A failure is held for the one request it is meant for.
        Rig.Pages->OnFetch = [this](const std::string& url, PageKind) {
            Rig.Pages->Statuses.erase(held_);
            if (!heldBody_.empty()) Rig.Pages->Bodies[held_] = std::move(heldBody_);
            heldBody_.clear();
            held_.clear();
            if (++Requests[url] != 1) return;
            if (MaintenanceFirst.contains(url)) {
                held_ = url;
                heldBody_ = std::exchange(Rig.Pages->Bodies[url],
                                          "<html>\n<h1>ただいまメンテナンス中です</h1>\n</html>\n");
                return;
            }
            if (!FailFirst.contains(url)) return;
            held_ = url;
            if (FailFirst[url] != 0) {
                Rig.Pages->Statuses[url] = FailFirst[url];
            } else {
                heldBody_ = Rig.Pages->Bodies[url];
                Rig.Pages->Bodies.erase(url);
            }
        };
    }
    void Serve(const std::string& url, const std::string& body) { Rig.Pages->Bodies[url] = body; }
    void Salons(const std::vector<std::string>& slugs) {
        for (const std::string& slug : slugs) Serve(Salon(slug), test::NamedSalonPage);
    }
    void Run(Selection selection) { Rig.Run(std::move(selection)); }
    // The URL each record line ends with, in file order.
    std::vector<std::string> RecordUrls() const {
        std::vector<std::string> urls;
        const std::vector<std::string> lines = Rig.OutputLines();
        for (std::size_t i = 1; i < lines.size(); ++i) {
            const std::size_t quote = lines[i].rfind(",\"");
            urls.push_back(lines[i].substr(quote + 2, lines[i].size() - quote - 3));
        }
        return urls;
    }
    // The report's lines after its header, each cut to its kind and URL.
    std::vector<std::string> ReportedPages() const {
        std::vector<std::string> pages;
        const std::vector<std::string> lines =
            SplitLines(ReadFile(FailureReportPath(Rig.OutputPath())).value_or(""));
        for (std::size_t i = 1; i < lines.size(); ++i) {
            std::vector<std::string> fields;
            for (std::size_t at = 0, tab;; at = tab + 1) {
                tab = lines[i].find('\t', at);
                fields.push_back(lines[i].substr(at, tab - at));
                if (tab == std::string::npos) break;
            }
            pages.push_back(fields.at(3) + " " + fields.at(4));
        }
        return pages;
    }

private:
    std::string held_;
    std::string heldBody_;
};

TEST(SecondTry, OnlyThePortalsFailuresAreTriedAgainAndTheirRecordsComeLast) {
    Portal portal;
    portal.Serve(Main + "/g-nail/pre13/", NailPage(5, {"A", "B", "C", "D", "E"}));
    portal.Salons({"A", "B", "C", "E"});
    portal.FailFirst[Salon("B")] = 0;              // no response, then read
    portal.FailFirst[Salon("C")] = 503;            // a momentary status, then read
    portal.Rig.Pages->Statuses[Salon("D")] = 404;  // the page's own failure
    portal.Salons({"F"});
    portal.Rig.Pages->Statuses[Salon("F")] = 500;  // fails on its second try too
    portal.Serve(Main + "/g-nail/pre14/", NailPage(1, {"F"}));
    portal.Run(MakeSelection({1}, {12, 13}));

    EXPECT_EQ(portal.RecordUrls(),
              (std::vector<std::string>{Salon("A"), Salon("E"), Salon("B"), Salon("C")}));
    EXPECT_EQ(portal.Requests[Salon("B")], 2);
    EXPECT_EQ(portal.Requests[Salon("C")], 2);
    EXPECT_EQ(portal.Requests[Salon("D")], 1);
    EXPECT_EQ(portal.Requests[Salon("F")], 2);
    // The report lists what is still missing, each page once.
    EXPECT_EQ(portal.ReportedPages(),
              (std::vector<std::string>{"詳細 " + Salon("D"), "詳細 " + Salon("F")}));
    EXPECT_EQ(portal.Rig.Front.Result().Counts.FailedPages, 2);
    EXPECT_EQ(portal.Rig.Front.Result().Found, HarvestState::RecordWritten);
    // The bar is set up again for the pages tried once more.
    const std::vector<std::string> events = portal.Rig.Front.Events();
    EXPECT_NE(std::find(events.begin(), events.end(), "reset 3"), events.end());
}

TEST(SecondTry, AFailedResultPageCarriesItsPairOnFromThere) {
    Portal portal;
    portal.Rig.AllPages = true;
    const std::string tokyo = Main + "/g-nail/pre13/";
    const std::string next2 = R"(<div class="pager"><a href="PN2.html">次へ</a></div>)";
    const std::string next3 = R"(<div class="pager"><a href="PN3.html">次へ</a></div>)";
    portal.Serve(tokyo, NailPage(6, {"A", "B"}, next2));
    portal.Serve(tokyo + "PN2.html", NailPage(6, {"B", "C"}, next3));  // B moved down a page
    portal.Serve(tokyo + "PN3.html", NailPage(6, {"D"}));
    portal.Serve(Main + "/g-nail/pre14/", NailPage(1, {"E"}));
    portal.Salons({"A", "B", "C", "D", "E"});
    portal.FailFirst[tokyo + "PN2.html"] = 0;         // a later page of a pair
    portal.FailFirst[Main + "/g-nail/pre14/"] = 502;  // a pair's first page
    portal.Run(MakeSelection({1}, {12, 13}));

    // In the order they failed; B is not written twice for its pair.
    EXPECT_EQ(portal.RecordUrls(), (std::vector<std::string>{Salon("A"), Salon("B"), Salon("C"),
                                                             Salon("D"), Salon("E")}));
    EXPECT_FALSE(std::filesystem::exists(FailureReportPath(portal.Rig.OutputPath())));
    EXPECT_EQ(portal.Rig.Front.Result().Counts.FailedPages, 0);
    // Carried on with the pair's count and page number as they stood.
    const std::vector<std::string> statuses = portal.Rig.Front.StatusEvents();
    EXPECT_NE(std::find(statuses.begin(), statuses.end(), "1|東京都|4/6 p3"), statuses.end());
}

TEST(SecondTry, FiveForbiddenAnswersInARowAreABlockButOneIsAMembersOnlyPage) {
    Portal portal;
    const std::vector<std::string> slugs = {"A", "B1", "B2", "B3", "B4", "B5", "C", "M"};
    portal.Serve(Main + "/g-nail/pre13/", NailPage(8, slugs));
    portal.Salons(slugs);
    for (const char* blocked : {"B1", "B2", "B3", "B4", "B5"})
        portal.FailFirst[Salon(blocked)] = 403;
    portal.Rig.Pages->Statuses[Salon("M")] = 403;
    portal.Run(MakeSelection({1}, {12}));

    EXPECT_EQ(portal.RecordUrls(),
              (std::vector<std::string>{Salon("A"), Salon("C"), Salon("B1"), Salon("B2"),
                                        Salon("B3"), Salon("B4"), Salon("B5")}));
    EXPECT_EQ(portal.Requests[Salon("M")], 1);
    EXPECT_EQ(portal.ReportedPages(), std::vector<std::string>{"詳細 " + Salon("M")});
}

TEST(SecondTry, PagesThatWereNotWhatTheyShouldBeAreTriedAgain) {
    Portal portal;
    const std::string tokyo = Main + "/g-nail/pre13/";
    const std::string osaka = Main + "/g-nail/pre27/";
    portal.Serve(tokyo, NailPage(2, {"A", "B"}));
    portal.Serve(osaka, NailPage(1, {"C"}));
    portal.Salons({"A", "B", "C"});
    portal.MaintenanceFirst = {Salon("A"), osaka};  // no salon name; no count line
    portal.Run(MakeSelection({1}, {12, 26}));

    EXPECT_EQ(portal.RecordUrls(), (std::vector<std::string>{Salon("B"), Salon("A"), Salon("C")}));
    EXPECT_EQ(portal.Requests[Salon("A")], 2);
    EXPECT_EQ(portal.Requests[osaka], 2);
    EXPECT_FALSE(std::filesystem::exists(FailureReportPath(portal.Rig.OutputPath())));
    EXPECT_EQ(portal.Rig.Front.Result().Found, HarvestState::RecordWritten);
}

TEST(SecondTry, AListingWithoutAResponseReadOnItsSecondTryLeavesTheRunReachable) {
    Portal portal;
    const std::string tokyo = Main + "/g-nail/pre13/";
    portal.Serve(tokyo, NailPage(0, {}));
    portal.FailFirst[tokyo] = 0;
    portal.Run(MakeSelection({1}, {12}));

    EXPECT_EQ(portal.Requests[tokyo], 2);
    EXPECT_EQ(portal.Rig.Front.Result().Counts.FailedPages, 0);
    EXPECT_EQ(portal.Rig.Front.Result().Found, HarvestState::NothingYet);
}

TEST(SecondTry, AStoppedRunTriesNothingAgain) {
    Portal portal;
    portal.Serve(Main + "/g-nail/pre13/", NailPage(2, {"A", "B"}));
    portal.Salons({"B"});
    portal.Rig.Pages->OnFetch = [&](const std::string& url, PageKind) {
        ++portal.Requests[url];
        if (url == Salon("B")) portal.Rig.Worker->RequestStop();
    };
    portal.Rig.Run(MakeSelection({1}, {12}));
    EXPECT_EQ(portal.Requests[Salon("A")], 1);
    EXPECT_EQ(portal.ReportedPages(), std::vector<std::string>{"詳細 " + Salon("A")});
}

}  // namespace
}  // namespace kel

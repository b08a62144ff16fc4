// The run's view of where its pages come from: it watches every page fetched,
// writes each one that could not be read to the failure report (and takes a
// page fetched again out of it), tells the portal's failures from the pages'
// own, remembers the report line of each page's last failure, and keeps the
// run from asking a portal that is down: after a run of portal failures (listing
// pages, or salons that lost their record) it cools down before the next
// request, and after the ladder of cool-downs it gives up.
#pragma once

#include <array>
#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "harvest/output/failure_report.h"
#include "harvest/pages/portal_watch.h"
#include "harvest/run/area_mode.h"
#include "harvest/run/run_state.h"
#include "net/page_source.h"

namespace kel {

// What the page source needs of the run around it.
struct RunPageHooks {
    std::function<void()> ShowStatus;  // runs the front end's ShowProgressStatus
    std::function<void()> GiveUp;      // the portal stayed down: the run stops (see GaveUp)
    // Waits a cool-down's step; false when the stop request ended it.
    std::function<bool(std::chrono::milliseconds)> Wait;
};

class RunPageSource : public PageSource {
public:
    // `areaMode` tells listing pages from search pages. Every page read whole
    // is counted in `state`'s PagesRead.
    RunPageSource(PageSource& inner, RunState& state, AreaMode areaMode, FailureReport& report,
                  RunPageHooks hooks);

    // Fetches `url` unless the run gave up on the portal or the stop request
    // ended a cool-down before it: the page then counts as stopped, unrequested.
    Page Fetch(const std::string& url, PageKind kind) override;

    // Writes a salon link that is never requested to the report: the link as
    // written, with `problem` (ForeignLinkProblem for one that leads off the
    // portal; a text that begins with it for another reason).
    void ReportForeignLink(const std::string& link, std::string_view problem = ForeignLinkProblem);
    int ForeignLinks() const { return foreignLinks_; }
    // The portal stayed down through every cool-down: the run ends as unreachable.
    bool GaveUp() const { return gaveUp_; }
    // The listing, search, detail or telephone page of `kind` read last is not
    // such a page (a maintenance page served as a page, an empty body): it is
    // reported as unreadable and counts as a portal failure (and so gets the
    // second try). Returns the report's id of its line, or NoFailure when no
    // such page was read.
    // `why` says what the page lacks (a listing's count line by default).
    int RejectPage(PageKind kind = PageKind::Listing, std::string_view why = {});
    // A pair whose count promised salons and whose pages linked none (the
    // portal's markup changed): its first page `url` is reported, as its own failure.
    void ReportNoSalonLinks(const std::string& url);

    // A salon's pages are about to be fetched.
    void BeginSalon() { pendingDrops_.clear(); }
    // The salon's record was `written`, or was lost to the page whose report
    // line is `failure` (NoFailure when the stop request cost it): what the
    // portal watch learns of it, and the report's earlier lines for its pages
    // go once they are answered for (never before its record is in the file).
    void EndSalon(bool written, int failure);

    static constexpr int NoFailure = -1;
    // The report's id of the last line written for the page `url` of `kind`
    // (its last failure, or its rejection), or NoFailure when it has none.
    int FailureOf(const std::string& url, PageKind kind) const;
    // The report's id of the page the last fetch could not read, or the last
    // rejected (NoFailure when it was read or stopped).
    int LastFailure() const { return lastFailure_; }
    // Whether the page `id` ended as a portal failure (see PortalWatch).
    bool IsPortalFailure(int id) const;

    // The page `id` is about to be tried again: its line leaves the report once
    // a fetch of its URL has ended (read, or failed anew with a line of its
    // own), or when Settle is called.
    void FetchAgain(int id) {
        again_ = id;
        failedSinceAgain_ = false;
    }
    // Ends the try of FetchAgain: when its page was not fetched, its line still
    // leaves the report if the salon it belonged to has now been `written`, or
    // if another of that salon's pages failed and has a line of its own.
    void Settle(bool written);

    // Where failures come back to back (the second try, or a run that skips the
    // salons its file holds), a streak of them is first told from an outage by
    // asking again a page the run has read: when it answers, the failures were
    // the pages' own, and no cool-down follows.
    void TellPagesFromPortal(bool tell) { tellPagesFromPortal_ = tell; }

private:
    // A page that was read, until the next page of its kind.
    struct ReadPage {
        std::string Url;
        PageKind Kind;
        int Attempts;
        bool Judged;  // a listing noted as read: a later page was fetched without it being rejected
    };

    FailedPage Described(const std::string& url, PageKind kind, const std::string& problem,
                         int attempts) const;
    // Notes a verdict with the watch; `id` is its report line (NoFailure for a
    // page read), marked when it (or the 403 row it ends) became a portal failure.
    void Note(PageVerdict verdict, int id, const PortalAnswer& answer = {});
    bool WaitForPortal(const std::string& url);
    // Asks a page read before whether the portal answers; true when it does.
    bool PortalAnswers();
    bool CoolDown(const std::string& url);
    // Adds the page's line to the report; a listing page's verdict goes to the
    // watch at once, a salon's page's when the salon ends. Returns the line's id.
    int Report(const std::string& url, PageKind kind, const std::string& problem, int attempts,
               PageVerdict verdict, const PortalAnswer& answer);

    PageSource& inner_;
    RunState& state_;
    AreaMode areaMode_;
    FailureReport& report_;
    RunPageHooks hooks_;
    PortalWatch watch_;
    std::optional<ReadPage> lastRead_;       // listing or detail page
    std::optional<ReadPage> lastTelephone_;  // telephone page
    bool gaveUp_ = false;
    int foreignLinks_ = 0;
    std::map<std::pair<PageKind, std::string>, int> failureOf_;  // by kind and URL
    int lastFailure_ = NoFailure;
    int again_ = NoFailure;
    bool failedSinceAgain_ = false;
    std::vector<bool> portal_;  // by report id
    // The verdicts of salons' pages that failed, by report id, until their salon ends.
    struct SalonVerdict {
        PageVerdict Verdict;
        PortalAnswer Answer;
        PageKind Kind;
    };
    std::map<int, SalonVerdict> salonVerdicts_;
    PageKind streakKind_ = PageKind::Listing;  // the kind of page that failed last in the streak
    std::vector<int> pendingDrops_;            // report lines of the salon's pages fetched again
    std::vector<int> streak_;                  // report ids of the portal failures in a row
    // Pages of each kind the run has read and found good, for telling a broken
    // page from an outage: the latest of each kind, and the first listing page.
    std::array<std::string, 3> goodPage_;
    std::array<std::string, 3> salonPages_;  // the salon's pages read so far, by kind
    std::string firstListing_;
    bool tellPagesFromPortal_ = false;
    bool outageSeen_ = false;  // a page read before failed too: no more asking until a read
};

}  // namespace kel

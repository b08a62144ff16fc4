// The run's view of where its pages come from: it watches every page fetched,
// writes each one that could not be read to the failure report (and takes a
// page fetched again out of it), remembers the report line of each page's last
// failure, and hands every verdict to the cool-downs (cool_down.h), which keep
// the run from asking a portal that is down.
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

#include "common/timer.h"
#include "harvest/output/failure_report.h"
#include "harvest/pages/cool_down.h"
#include "harvest/pages/fetched_again.h"
#include "harvest/run/area_mode.h"
#include "harvest/run/run_state.h"
#include "net/page_source.h"

namespace kel {

class RunPageSource : public PageSource {
public:
    // `areaMode` tells listing pages from search pages. Every page read whole
    // is counted in `state`'s PagesRead.
    // `timer` gives the wall clock of a cool-down's end and its test wait.
    RunPageSource(PageSource& inner, RunState& state, AreaMode areaMode, FailureReport& report,
                  const Timer& timer, RunPageHooks hooks);

    // Fetches `url` unless the run gave up on the portal or the stop request
    // ended a cool-down before it: the page then counts as stopped, unrequested.
    Page Fetch(const std::string& url, PageKind kind) override;

    // Writes a salon link that is never requested to the report: the link as
    // written, with `problem` (ForeignLinkProblem for one that leads off the
    // portal; a text that begins with it for another reason).
    void ReportForeignLink(const std::string& link, std::string_view problem = ForeignLinkProblem);
    int ForeignLinks() const { return foreignLinks_; }
    // The portal stayed down through every cool-down: the run ends as unreachable.
    bool GaveUp() const { return coolDown_.GaveUp(); }
    // The last listing page that was read or got no answer got none (a listing
    // read later, on its second try or the next pair's: the site answers after all).
    bool ListingUnanswered() const { return listingUnanswered_; }
    // The listing, search, detail or telephone page of `kind` read last is not
    // such a page (a maintenance page served as a page, an empty body): it is
    // reported as unreadable and counts as a portal failure (and so gets the
    // second try). Returns the report's id of its line, or NoFailure when no
    // such page was read.
    // `why` says what the page lacks (a listing's count line by default).
    int RejectPage(PageKind kind = PageKind::Listing, std::string_view why = {});
    // The listing or search page read last is what it should be: it counts as
    // read for the portal watch, and is a page to ask when failures are to be
    // told from an outage. Its reader says so once it is done checking it,
    // before it fetches any other page; a page already judged stays as it was.
    void AcceptListing();
    // A pair whose count promised salons and whose pages linked none (the
    // portal's markup changed): its first page `url` is reported, as its own failure.
    void ReportNoSalonLinks(const std::string& url);

    // A salon's pages are about to be fetched.
    void BeginSalon() { fetchedAgain_.BeginSalon(); }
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
    bool IsPortalFailure(int id) const { return coolDown_.IsPortalFailure(id); }

    // The page `id` is about to be tried again: its line leaves the report once
    // a fetch of its URL has ended (read, or failed anew with a line of its
    // own), or when Settle is called.
    void FetchAgain(int id) { fetchedAgain_.Expect(id); }
    // Ends the try of FetchAgain: when its page was not fetched, its line still
    // leaves the report if the salon it belonged to has now been `written`, or
    // if another of that salon's pages failed and has a line of its own.
    void Settle(bool written) { fetchedAgain_.Settle(written); }

    // Where failures come back to back (the second try, or a run that skips the
    // salons its file holds), a streak of them is first told from an outage by
    // asking again a page the run has read: when it answers, the failures were
    // the pages' own, and no cool-down follows.
    void TellPagesFromPortal(bool tell) { coolDown_.TellPagesFromPortal(tell); }

private:
    // A page that was read, until the next page of its kind.
    struct ReadPage {
        std::string Url;
        PageKind Kind;
        int Attempts;
        bool Accepted;  // a listing its reader accepted (AcceptListing)
    };

    FailedPage Described(const std::string& url, PageKind kind, const std::string& problem,
                         int attempts) const;
    // Adds the page's line to the report; a listing page's verdict goes to the
    // watch at once, a salon's page's when the salon ends. Returns the line's id.
    int Report(const std::string& url, PageKind kind, const std::string& problem, int attempts,
               PageVerdict verdict, const PortalAnswer& answer);

    PageSource& inner_;
    RunState& state_;
    AreaMode areaMode_;
    FailureReport& report_;
    CoolDown coolDown_;
    std::optional<ReadPage> lastRead_;       // listing or detail page
    std::optional<ReadPage> lastTelephone_;  // telephone page
    int foreignLinks_ = 0;
    std::map<std::pair<PageKind, std::string>, int> failureOf_;  // by kind and URL
    int lastFailure_ = NoFailure;
    bool listingUnanswered_ = false;
    FetchedAgain fetchedAgain_;
    // The verdicts of salons' pages that failed, by report id, until their salon ends.
    struct SalonVerdict {
        PageVerdict Verdict;
        PortalAnswer Answer;
        PageKind Kind;
    };
    std::map<int, SalonVerdict> salonVerdicts_;
    std::array<std::string, 3> salonPages_;  // the salon's pages read so far, by kind
};

}  // namespace kel

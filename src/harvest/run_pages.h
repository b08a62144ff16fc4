// The run's view of where its pages come from: it watches every page fetched,
// writes each one that could not be read to the failure report (and takes a
// page fetched again out of it), tells the portal's failures from the pages'
// own, remembers the report line of each page's last failure, and keeps the
// run from asking a portal that is down: after a run of portal failures it
// cools down before the next request, and after the last cool-down of the
// ladder it gives up.
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "harvest/area_mode.h"
#include "harvest/failure_report.h"
#include "harvest/portal_watch.h"
#include "harvest/run_state.h"
#include "net/page_source.h"

namespace kel {

// What the page source needs of the run around it.
struct RunPageHooks {
    std::function<void()> ShowStatus;  // runs the front end's ShowProgressStatus
    std::function<void()> GiveUp;      // the portal stayed down: the run ends as unreachable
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

    // Writes a salon link that leads off the portal to the report, without any
    // request: the link as written, with the problem "対象外のリンク".
    void ReportForeignLink(const std::string& link);
    int ForeignLinks() const { return foreignLinks_; }
    // The listing, search or detail page read last is not such a page (a
    // maintenance page served as a page, an empty body): it is reported as
    // unreadable and counts as a portal failure (and so gets the second try).
    // Returns the report's id of its line, or NoFailure when no page was read.
    int RejectPage();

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

private:
    // A listing, search or detail page that was read, until the next one.
    struct ReadPage {
        std::string Url;
        PageKind Kind;
        int Attempts;
        bool Judged;  // noted as read: a later page was fetched without it being rejected
    };

    FailedPage Described(const std::string& url, PageKind kind, const std::string& problem,
                         int attempts) const;
    // Notes a page's verdict with the watch; `id` is its report line (NoFailure
    // for a page read), marked when it (or the 403 row it ends) became a
    // portal failure.
    void Note(PageVerdict verdict, int id, const PortalAnswer& answer = {});
    bool WaitForPortal(const std::string& url);
    bool CoolDown(const std::string& url);
    // Adds the page's line to the report and notes what its verdict says of the
    // portal; returns the line's id.
    int Report(const std::string& url, PageKind kind, const std::string& problem, int attempts,
               PageVerdict verdict, const PortalAnswer& answer);

    PageSource& inner_;
    RunState& state_;
    AreaMode areaMode_;
    FailureReport& report_;
    RunPageHooks hooks_;
    PortalWatch watch_;
    std::optional<ReadPage> lastRead_;
    bool gaveUp_ = false;
    int foreignLinks_ = 0;
    std::map<std::pair<PageKind, std::string>, int> failureOf_;  // by kind and URL
    int lastFailure_ = NoFailure;
    int again_ = NoFailure;
    bool failedSinceAgain_ = false;
    std::vector<bool> portal_;          // by report id
    std::vector<int> forbiddenInARow_;  // report ids of the 403 answers in a row
};

}  // namespace kel

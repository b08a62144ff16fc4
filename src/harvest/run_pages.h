// The run's view of where its pages come from: it watches every page fetched,
// writes each one that could not be read to the failure report, remembers
// whether the salon being handed over lost a page its record needs, and keeps
// the run from asking a portal that is down: after a run of portal failures it
// cools down before the next request, and after the last cool-down of the
// ladder it gives up.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "extract/page_source.h"
#include "harvest/failure_report.h"
#include "harvest/portal_watch.h"
#include "harvest/run_state.h"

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
    // `areaMode` tells listing pages (0) from search pages (1).
    RunPageSource(PageSource& inner, RunState& state, int areaMode, FailureReport& report,
                  RunPageHooks hooks);

    // Fetches `url` unless the run gave up on the portal or the stop request
    // ended a cool-down before it: the page then counts as stopped, unrequested.
    Page Fetch(const std::string& url, PageKind kind) override;

    // The listing, search or detail page read last is not such a page (a
    // maintenance page served as a page, an empty body): it is reported as
    // unreadable and counts as a portal failure.
    void RejectPage();

    // Starts the hand-over of one salon.
    void BeginRecord() { recordLost_ = false; }
    // Whether a page of that salon could not be read so that its record must not
    // be written: its detail page, or its telephone sub-page without a response
    // or with a momentary error status after every attempt.
    bool RecordLost() const { return recordLost_; }

    const PortalWatch& Watch() const { return watch_; }

private:
    // A listing, search or detail page that was read, until the next one.
    struct ReadPage {
        std::string Url;
        PageKind Kind;
        int Attempts;
        bool Judged;  // noted as read: a later page was fetched without it being rejected
    };

    bool WaitForPortal(const std::string& url);
    bool CoolDown(const std::string& url);
    void Report(const std::string& url, PageKind kind, const std::string& problem, int attempts);

    PageSource& inner_;
    RunState& state_;
    int areaMode_;
    FailureReport& report_;
    RunPageHooks hooks_;
    PortalWatch watch_;
    std::optional<ReadPage> lastRead_;
    bool gaveUp_ = false;
    bool recordLost_ = false;
};

}  // namespace kel

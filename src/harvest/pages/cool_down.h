// Keeps a run from asking a portal that is down: the verdicts of its pages go
// to the portal watch, and after a run of portal failures (listing pages, or
// salons that lost their record) the run cools down before its next request;
// after the ladder of cool-downs it gives up. Where failures come back to back,
// a page the run read before is asked first, to tell broken pages from an outage.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "common/timer.h"
#include "harvest/pages/portal_watch.h"
#include "harvest/run/run_state.h"
#include "net/page_source.h"

namespace kel {

// The slot of a page of `kind` in a table by kind.
inline std::size_t KindIndex(PageKind kind) { return static_cast<std::size_t>(kind); }

// What the cool-downs need of the run around them.
struct RunPageHooks {
    std::function<void()> ShowStatus;         // runs the front end's ShowProgressStatus
    std::function<void()> GiveUp;             // the portal stayed down: the run stops (see GaveUp)
    const std::atomic<bool>* Stop = nullptr;  // the stop request, which ends a cool-down's wait
};

class CoolDown {
public:
    // `inner` is asked whether the portal answers; `state` shows a cool-down's
    // cause and end; `timer` gives the wall clock, the test wait and the waiting.
    CoolDown(PageSource& inner, RunState& state, const Timer& timer, RunPageHooks hooks);

    // Before `url` is requested: waits out a cool-down that is due. False when
    // the run gave up on the portal or the stop request ended the wait.
    bool BeforeRequest(const std::string& url);

    // Notes a verdict with the watch, of the page whose report line is `id`
    // (-1 for a page read), of `kind`; marks the pages that became portal failures.
    void Note(PageVerdict verdict, int id, PageKind kind, const PortalAnswer& answer = {});
    // A page of `kind` at `url` was read and found good: asked when failures
    // come back to back.
    void GoodPage(PageKind kind, const std::string& url);

    // Whether the page `id` ended as a portal failure.
    bool IsPortalFailure(int id) const;
    bool GaveUp() const { return gaveUp_; }
    // Whether a streak is first told from an outage (see RunPageSource).
    void TellPagesFromPortal(bool tell) { tellPagesFromPortal_ = tell; }

private:
    // Asks a page read before whether the portal answers; true when it does.
    bool PortalAnswers();
    // Requests nothing for the cool-down's length; false when the stop request ended it.
    bool Wait(const std::string& url);

    PageSource& inner_;
    RunState& state_;
    const Timer& timer_;
    RunPageHooks hooks_;
    PortalWatch watch_;
    bool gaveUp_ = false;
    std::vector<bool> portal_;                 // by report id
    std::vector<int> streak_;                  // report ids of the portal failures in a row
    PageKind streakKind_ = PageKind::Listing;  // the kind of page that failed last in the streak
    // Pages of each kind the run has read and found good, for telling a broken
    // page from an outage: the latest of each kind, and the first listing page.
    std::array<std::string, 3> goodPage_;
    std::string firstListing_;
    bool tellPagesFromPortal_ = false;
    bool outageSeen_ = false;  // a page read before failed too: no more asking until a read
};

}  // namespace kel

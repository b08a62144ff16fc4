// The run's view of where its pages come from: it watches every page fetched,
// writes each one that could not be read to the failure report (and takes a
// page fetched again out of it), tells the portal's failures from the pages'
// own, remembers whether the salon being handed over lost a page its record
// needs, and gives up on a portal that no longer answers.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "extract/page_source.h"
#include "harvest/failure_report.h"
#include "harvest/portal_failure.h"
#include "harvest/run_state.h"

namespace kel {

// Pages in a row without any response after which the run stops as unreachable.
inline constexpr int GiveUpAfterSilentPages = 5;

class RunPageSource : public PageSource {
public:
    // `areaMode` tells listing pages (0) from search pages (1); `giveUp` is
    // called once, at the page that makes GiveUpAfterSilentPages in a row.
    RunPageSource(PageSource& inner, const RunState& state, int areaMode, FailureReport& report,
                  std::function<void()> giveUp);

    Page Fetch(const std::string& url, PageKind kind) override;

    // Starts the hand-over of one salon.
    void BeginRecord() {
        recordLost_ = false;
        lostBy_ = NoFailure;
    }
    // Whether a page of that salon could not be read so that its record must not
    // be written: its detail page, or its telephone sub-page without a response
    // or with a momentary error status after every attempt.
    bool RecordLost() const { return recordLost_; }

    static constexpr int NoFailure = -1;
    // The report's id of the page that cost the salon its record (NoFailure
    // when none did, or when the stop request did).
    int LostBy() const { return lostBy_; }
    // The report's id of the page the last fetch could not read (NoFailure when
    // it was read or stopped).
    int LastFailure() const { return lastFailure_; }
    // Whether the page `id` ended as a portal failure (PortalFailureWatch).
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
    PageSource& inner_;
    const RunState& state_;
    int areaMode_;
    FailureReport& report_;
    std::function<void()> giveUp_;
    int silentInARow_ = 0;
    bool recordLost_ = false;
    int lostBy_ = NoFailure;
    int lastFailure_ = NoFailure;
    int again_ = NoFailure;
    bool failedSinceAgain_ = false;
    PortalFailureWatch watch_;
    std::vector<bool> portal_;          // by report id
    std::vector<int> forbiddenInARow_;  // report ids of the 403 answers in a row
};

}  // namespace kel

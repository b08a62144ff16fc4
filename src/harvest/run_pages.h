// The run's view of where its pages come from: it watches every page fetched,
// writes each one that could not be read to the failure report, remembers
// whether the salon being handed over lost a page its record needs, and gives
// up on a portal that no longer answers.
#pragma once

#include <functional>
#include <string>

#include "extract/page_source.h"
#include "harvest/failure_report.h"
#include "harvest/run_state.h"

namespace kel {

// Pages in a row without any response after which the run stops as unreachable.
inline constexpr int GiveUpAfterSilentPages = 5;

class RunPageSource : public PageSource {
public:
    // `areaMode` tells listing pages (0) from search pages (1); `giveUp` is
    // called once, at the page that makes GiveUpAfterSilentPages in a row.
    // Every page read whole is counted in `state`'s PagesRead.
    RunPageSource(PageSource& inner, RunState& state, int areaMode, FailureReport& report,
                  std::function<void()> giveUp);

    Page Fetch(const std::string& url, PageKind kind) override;

    // Starts the hand-over of one salon.
    void BeginRecord() { recordLost_ = false; }
    // Whether a page of that salon could not be read so that its record must not
    // be written: its detail page, or its telephone sub-page without a response
    // or with a momentary error status after every attempt.
    bool RecordLost() const { return recordLost_; }

private:
    PageSource& inner_;
    RunState& state_;
    int areaMode_;
    FailureReport& report_;
    std::function<void()> giveUp_;
    int silentInARow_ = 0;
    bool recordLost_ = false;
};

}  // namespace kel

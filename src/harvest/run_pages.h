// The run's view of where its pages come from: it watches every page fetched,
// writes each one that could not be read to the failure report, remembers
// whether the salon being handed over lost a page its record needs, and gives
// up on a portal that no longer answers.
#pragma once

#include <functional>
#include <string>

#include "harvest/area_mode.h"
#include "harvest/failure_report.h"
#include "harvest/run_state.h"
#include "net/page_source.h"

namespace kel {

// Pages in a row without any response after which the run stops as unreachable.
inline constexpr int GiveUpAfterSilentPages = 5;

class RunPageSource : public PageSource {
public:
    // `areaMode` tells listing pages from search pages; `giveUp` is
    // called once, at the page that makes GiveUpAfterSilentPages in a row.
    // Every page read whole is counted in `state`'s PagesRead.
    RunPageSource(PageSource& inner, RunState& state, AreaMode areaMode, FailureReport& report,
                  std::function<void()> giveUp);

    Page Fetch(const std::string& url, PageKind kind) override;

    // Writes a salon link that leads off the portal to the report, without any
    // request: the link as written, with the problem "対象外のリンク".
    void ReportForeignLink(const std::string& link);
    int ForeignLinks() const { return foreignLinks_; }

    // Starts the hand-over of one salon.
    void BeginRecord() { recordLost_ = false; }
    // Whether a page of that salon could not be read so that its record must not
    // be written: its detail page, or its telephone sub-page without a response
    // or with a momentary error status after every attempt.
    bool RecordLost() const { return recordLost_; }

private:
    // One line of the report, for the pair being harvested; `url` in CP932.
    void Report(FailedPageKind kind, const std::string& url, const std::string& problem,
                int attempts);

    PageSource& inner_;
    RunState& state_;
    AreaMode areaMode_;
    FailureReport& report_;
    std::function<void()> giveUp_;
    int silentInARow_ = 0;
    int foreignLinks_ = 0;
    bool recordLost_ = false;
};

}  // namespace kel

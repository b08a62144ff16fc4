// The touch points between the worker and a front end (the window or the
// command line). The engine never sees more of a front end than this.
#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "harvest/area_mode.h"
#include "harvest/run_counts.h"
#include "harvest/run_outcome.h"
#include "platform/thread.h"

namespace kel {

// The selection a run works on, taken when the run starts (the window keeps its
// controls disabled for the whole run, so this equals reading them live).
struct Selection {
    std::vector<bool> CategoryChecked;   // by category index, 6 items
    std::vector<bool> AreaChecked;       // by area index, 47 prefectures or 9 regions
    std::vector<std::string> AreaItems;  // the areas' names as listed, CP932
    // The prefectures' listing pages or the regions' new-listing search.
    AreaMode Mode = AreaMode::AllStores;
    // Every result page: each pair follows its listing's or search's next-page
    // links, reading at most MaxPages pages. Off, a pair reads its first page only.
    static constexpr int DefaultMaxPages = 500;
    bool AllPages = false;
    int MaxPages = DefaultMaxPages;
};

class FrontEnd : public MainThreadDispatcher {
public:
    // Run on the main thread through runOnMainThread while the worker waits.
    virtual void ResetProgress() = 0;
    virtual void StepProgress() = 0;
    virtual void ShowProgressStatus() = 0;
    virtual void EndRunOnMainThread() = 0;

    // Written by the worker only; read by the main thread when the run has ended
    // (FoundSoFar, RunError, RunErrorText) or on a cancel or close (Running).
    std::atomic<HarvestState> FoundSoFar{HarvestState::NothingYet};
    std::atomic<bool> Running{false};
    std::atomic<RunOutcome> RunError{RunOutcome::Normal};  // Normal, OutputFileError or RunFailed
    std::string RunErrorText;  // plain Japanese (UTF-8) detail of RunError
    RunCounts Counts;          // what the run did; complete once it has ended
};

}  // namespace kel

// The touch points between the worker and a front end (the window or the
// command line). The engine never sees more of a front end than this.
#pragma once

#include <string>
#include <vector>

#include "harvest/run/area_mode.h"
#include "harvest/run/run_result.h"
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
    // Run on the main thread through RunOnMainThread while the worker waits.
    virtual void ResetProgress() = 0;
    virtual void StepProgress() = 0;
    virtual void ShowProgressStatus() = 0;
    // The run has ended: the worker's last call, with how it ended.
    virtual void EndRunOnMainThread(const RunResult& result) = 0;
};

}  // namespace kel

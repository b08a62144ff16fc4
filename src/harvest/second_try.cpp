#include "harvest/second_try.h"

#include <algorithm>

#include "harvest/harvesters.h"
#include "harvest/listing_steps.h"

namespace kel {

void RunSecondTry(HarvestWorker& thread, std::vector<RetryPoint> points) {
    RunPageSource& pages = thread.Pages();
    // A page's own failure (404, ...) would fail again: only the portal's are tried.
    std::erase_if(points,
                  [&](const RetryPoint& point) { return !pages.IsPortalFailure(point.FailureId); });
    if (points.empty()) return;

    RunState& state = thread.State();
    state.RetryTotal = static_cast<int>(points.size());
    state.ProgressTotal = state.RetryTotal;
    thread.Synchronize(&FrontEnd::ResetProgress);
    for (const RetryPoint& point : points) {
        ++state.RetryNumber;
        state.CategoryIndex = point.CategoryIndex;
        state.AreaIndex = point.AreaIndex;
        thread.Synchronize(&FrontEnd::StepProgress);
        pages.FetchAgain(point.FailureId);
        bool written = false;
        if (point.Pages) {
            thread.SetCarriedOn(&point);
            HarvestPair(thread);
            thread.SetCarriedOn(nullptr);
        } else {
            BeginPair(thread);
            written = HandOver(thread, point.Extract, point.Url);
        }
        pages.Settle(written);
        if (thread.Terminated()) break;
    }
    state.RetryNumber = 0;
    state.RetryTotal = 0;
}

}  // namespace kel

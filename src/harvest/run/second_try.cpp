#include "harvest/run/second_try.h"

#include <algorithm>

#include "harvest/listings/harvesters.h"
#include "harvest/listings/listing_steps.h"

namespace kel {

RetryDue DueOf(const RetryPoint& point) {
    RetryDue due{point.CategoryIndex, point.AreaIndex, point.Pages.has_value(), 1};
    // A pair whose first page failed has not told its count yet.
    if (point.Pages)
        due.Salons = point.Pages->ResultCount > 0
                         ? std::max(point.Pages->ResultCount - point.Pages->DoneCount, 0)
                         : RetryDue::Unknown;
    return due;
}

void RunSecondTry(HarvestWorker& worker, std::vector<RetryPoint> points) {
    RunPageSource& pages = worker.Pages();
    // A page's own failure (404, ...) would fail again: only the portal's are tried.
    std::erase_if(points,
                  [&](const RetryPoint& point) { return !pages.IsPortalFailure(point.FailureId); });
    if (points.empty()) return;
    worker.BeginSecondTry(points);

    // The pages tried again come back to back, without the good pages between them.
    pages.TellPagesFromPortal(true);
    RunState& state = worker.State();
    state.RetryTotal = static_cast<int>(points.size());
    state.ProgressTotal = state.RetryTotal;
    worker.RunOnMainThread(&FrontEnd::ResetProgress);
    for (const RetryPoint& point : points) {
        ++state.RetryNumber;
        state.CategoryIndex = point.CategoryIndex;
        state.AreaIndex = point.AreaIndex;
        // The point's own pair from the start: no counts of the one tried before.
        BeginPair(worker);
        worker.RunOnMainThread(&FrontEnd::StepProgress);
        pages.FetchAgain(point.FailureId);
        bool inFile = false;
        if (point.Pages) {
            worker.SetCarriedOn(&point);
            HarvestPair(worker);
            worker.SetCarriedOn(nullptr);
        } else {
            inFile = HandOverSalon(worker, point.Extract, point.Url, point.Shown);
        }
        pages.Settle(inFile);
        if (worker.StopRequested()) break;
    }
    state.RetryNumber = 0;
    state.RetryTotal = 0;
}

}  // namespace kel

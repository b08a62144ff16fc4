#include "harvest/run/second_try.h"

#include <algorithm>

#include "harvest/listings/harvesters.h"
#include "harvest/listings/listing_steps.h"
#include "harvest/listings/pair_context.h"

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

std::vector<RetryPoint> SecondTryPoints(const RunPageSource& pages,
                                        std::vector<RetryPoint> points) {
    // A page's own failure (404, ...) would fail again: only the portal's are tried.
    std::erase_if(points,
                  [&](const RetryPoint& point) { return !pages.IsPortalFailure(point.FailureId); });
    return points;
}

void RunSecondTry(PairContext& pair, const std::vector<RetryPoint>& points) {
    if (points.empty()) return;
    RunPageSource& pages = pair.Pages;
    // The pages tried again come back to back, without the good pages between them.
    pages.TellPagesFromPortal(true);
    RunState& state = pair.State;
    state.RetryTotal = static_cast<int>(points.size());
    state.ProgressTotal = state.RetryTotal;
    pair.RunOnMainThread(&FrontEnd::ResetProgress);
    for (const RetryPoint& point : points) {
        ++state.RetryNumber;
        state.CategoryIndex = point.CategoryIndex;
        state.AreaIndex = point.AreaIndex;
        // The point's own pair from the start: no counts of the one tried before.
        BeginPair(pair);
        pair.RunOnMainThread(&FrontEnd::StepProgress);
        pages.FetchAgain(point.FailureId);
        bool inFile = false;
        if (point.Pages) {
            pair.CarriedOn = &point;
            HarvestPair(pair);
            pair.CarriedOn = nullptr;
        } else {
            inFile = HandOverSalon(pair, point.Extract, point.Url, point.Shown);
        }
        pages.Settle(inFile);
        if (pair.StopRequested()) break;
    }
    state.RetryNumber = 0;
    state.RetryTotal = 0;
}

}  // namespace kel

/*
 * Drops report lines of pages that were fetched again: Fetched lets a salon page's lines wait in
 * salonLines_ until EndSalon and drops the others at once.
 */
#include "harvest/pages/fetched_again.h"

namespace kel {

void FetchedAgain::Fetched(const FailedPage& fetched, bool salonPage) {
    if (salonPage) {
        if (const int earlier = report_.EarlierLineOf(fetched); earlier >= 0)
            salonLines_.push_back(earlier);
    } else {
        report_.DropEarlier(fetched);
    }
    if (again_ != NoLine && report_.UrlOf(again_) == fetched.Url) {
        if (salonPage)
            salonLines_.push_back(again_);
        else
            report_.Drop(again_);
        again_ = NoLine;
    }
}

void FetchedAgain::Settle(bool written) {
    if (again_ != NoLine && (written || failedSinceAgain_)) report_.Drop(again_);
    again_ = NoLine;
}

void FetchedAgain::EndSalon(bool answered) {
    if (answered)
        for (int id : salonLines_) report_.Drop(id);
    // Emptied for an unanswered salon too, or its lines would be dropped with the next answered
    // one.
    salonLines_.clear();
}

}  // namespace kel

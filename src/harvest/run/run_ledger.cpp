/*
 * Answers where each salon's record comes from by counting hand-overs per URL, and holds the
 * partly read pairs and failed pages until the walk is over.
 */
#include "harvest/run/run_ledger.h"

namespace kel {

RunLedger::RunLedger(std::shared_ptr<const ExistingOutput> resume,
                     std::shared_ptr<const ExistingOutput> previous)
    : resume_(std::move(resume)) {
    if (previous) previous_ = std::make_unique<PreviousList>(std::move(previous));
}

RunLedger::SalonSource RunLedger::SourceOf(const std::string& url) {
    if (!resume_ && !previous_) return {};
    const int nth = ++handedOver_[url];
    if (resume_) {
        const auto done = resume_->DoneUrls.find(url);
        // With a count of 2 in the file, hand-overs 1 and 2 are skipped; the third asks the
        // earlier list for its third record, not its first.
        if (done != resume_->DoneUrls.end() && nth <= done->second) {
            ++detailsSkipped_;
            return {true, nullptr};
        }
    }
    if (previous_)
        if (const ListRecord* record = previous_->Record(url, nth)) {
            ++copiedFromPrevious_;
            return {false, record};
        }
    return {};
}

void RunLedger::NoteWalk(int category, int area, bool whole) {
    const std::pair<int, int> pair{category, area};
    if (whole)
        partialPairs_.erase(pair);
    else
        partialPairs_.insert(pair);
}

void RunLedger::NoteRetry(RetryPoint point) {
    if (!retriesTaken_) retries_.push_back(std::move(point));
}

std::vector<RetryPoint> RunLedger::TakeRetries() {
    // From here on NoteRetry drops what it is given, so the second try cannot queue further tries.
    retriesTaken_ = true;
    return std::exchange(retries_, {});
}

}  // namespace kel

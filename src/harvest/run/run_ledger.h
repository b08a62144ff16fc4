// What a run notes of its salons and pairs while it walks the selection: where
// each salon's record comes from, whether any record is in the file, which
// pairs were not read whole, and the pages to try again at the end.
#pragma once

#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "harvest/output/resume.h"
#include "harvest/run/second_try.h"
#include "harvest/run/update_run.h"

namespace kel {

class RunLedger {
public:
    // `resume`: the file the run carries on from; `previous`: the earlier list
    // of an update run. Either may be empty.
    RunLedger(std::shared_ptr<const ExistingOutput> resume,
              std::shared_ptr<const ExistingOutput> previous);

    // Where the record of the salon at `url` comes from. Asked once per
    // hand-over, in walk order: the nth hand-over of a URL is answered by the
    // nth record of it in the file the run carries on from (the salon is
    // counted as skipped), else by the nth in the earlier list of an update
    // run (copied), else by its pages. So a salon listed under two pairs that
    // the file holds once is skipped under the first and read under the second.
    struct SalonSource {
        bool InFile = false;
        const ListRecord* Previous = nullptr;  // the earlier list's record
    };
    SalonSource SourceOf(const std::string& url);
    int DetailsSkipped() const { return detailsSkipped_; }
    int CopiedFromPrevious() const { return copiedFromPrevious_; }

    // A salon's record is in the file: written, copied, or there from the run carried on.
    void NoteRecordFound() { recordFound_ = true; }
    bool RecordFound() const { return recordFound_; }

    // The walk of the pair `category`, `area` has ended; `whole` when it read
    // every result page (see ResultPages). A pair carried on by the second try
    // tells again.
    void NoteWalk(int category, int area, bool whole);
    // Every pair that was walked was read whole, as last told.
    bool EveryWalkWhole() const { return partialPairs_.empty(); }

    // Notes a page that could not be read, to be tried again once the
    // selection has been walked if it ended as a portal failure.
    void NoteRetry(RetryPoint point);
    const std::vector<RetryPoint>& Retries() const { return retries_; }
    // The pages noted so far, for the second try. Pages failing during that
    // try are not noted: each page gets one more try.
    std::vector<RetryPoint> TakeRetries();
    // The pages noted have been taken: the second try has begun.
    bool RetriesTaken() const { return retriesTaken_; }

    // The earlier list of an update run, or nullptr.
    const PreviousList* Previous() const { return previous_.get(); }

private:
    std::shared_ptr<const ExistingOutput> resume_;
    std::unique_ptr<PreviousList> previous_;
    std::unordered_map<std::string, int> handedOver_;  // hand-overs so far, by URL
    int detailsSkipped_ = 0;
    int copiedFromPrevious_ = 0;
    bool recordFound_ = false;
    std::set<std::pair<int, int>> partialPairs_;  // pairs whose walk was not whole
    std::vector<RetryPoint> retries_;
    bool retriesTaken_ = false;
};

}  // namespace kel

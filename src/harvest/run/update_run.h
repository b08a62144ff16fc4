// An update run: it walks the selection as a full run does, but a salon that
// the earlier list holds is copied from it instead of being read again; at the
// end it writes the changes file beside the new list.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "harvest/output/resume.h"
#include "harvest/run/run_counts.h"

namespace kel {

class PreviousList {
public:
    // `file` was read with its fields kept.
    explicit PreviousList(std::shared_ptr<const ExistingOutput> file);

    // The nth record (from 1) of the salon at `url`, its page URL as a run
    // writes it; nullptr when the list holds fewer.
    const ListRecord* Record(const std::string& url, int nth) const;
    const ExistingOutput& File() const { return *file_; }

private:
    std::shared_ptr<const ExistingOutput> file_;
    // Keyed by the URLs as the records hold them.
    std::unordered_map<std::string_view, std::vector<std::size_t>> byUrl_;
};

// Why an update run judged no salon gone.
extern const char* const PairsNotWholeText;
extern const char* const RunNotFinishedText;

// Compares the new list at `outputPath` (closed) with the earlier one, writes
// the changes file beside it and fills `counts.Update`. The salons gone are
// judged only when the walk `finished` with every pair read whole (`whole`).
void FinishUpdate(const PreviousList& previous, const std::string& outputPath, bool finished,
                  bool whole, RunCounts& counts);

// What the update found, for both front ends' summaries (UTF-8, each line
// ending in "\n"): new, gone (or why not judged), carried over, read this time
// and the changes file.
std::string UpdateSummaryText(const RunCounts& counts);

}  // namespace kel

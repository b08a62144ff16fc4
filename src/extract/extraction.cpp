#include "extract/extraction.h"

#include <algorithm>

namespace kel {

bool LosesRecord(const FetchedPage& page) {
    switch (page.Kind) {
        case PageKind::Detail:
            return page.Ending != PageEnding::Read;
        case PageKind::Telephone:
            return page.Ending == PageEnding::TransientError ||
                   page.Ending == PageEnding::NoResponse || page.Ending == PageEnding::NotThePage ||
                   page.Ending == PageEnding::Stopped;
        case PageKind::Listing:
            break;
    }
    return false;
}

RecordFate FateOf(const Extraction& extraction) {
    if (std::ranges::any_of(extraction.Pages, LosesRecord)) return RecordFate::PageLost;
    if (extraction.CutShort) return RecordFate::CutShort;
    // An empty name means something only here, once no needed page is lost and the reading is
    // complete.
    if (extraction.Record[sfName].empty()) return RecordFate::NoSalon;
    return RecordFate::Written;
}

const FetchedPage* FailedPageOf(const Extraction& extraction) {
    // Can find nothing although FateOf says PageLost, when only stopped pages cost the record.
    for (const FetchedPage& page : extraction.Pages)
        if (LosesRecord(page) && page.Ending != PageEnding::Stopped) return &page;
    return nullptr;
}

}  // namespace kel

#include "harvest/run_pages.h"

#include <utility>

#include "common/text.h"
#include "harvest/selection_lists.h"

namespace kel {

namespace {

FailedPageKind ReportKind(PageKind kind, int areaMode) {
    switch (kind) {
        case PageKind::Listing:
            return areaMode > 0 ? FailedPageKind::Search : FailedPageKind::Listing;
        case PageKind::Detail:
            return FailedPageKind::Detail;
        case PageKind::Telephone:
            break;
    }
    return FailedPageKind::Telephone;
}

}  // namespace

RunPageSource::RunPageSource(PageSource& inner, const RunState& state, int areaMode,
                             FailureReport& report, std::function<void()> giveUp)
    : inner_(inner),
      state_(state),
      areaMode_(areaMode),
      report_(report),
      giveUp_(std::move(giveUp)) {}

Page RunPageSource::Fetch(const std::string& url, PageKind kind) {
    Page page = inner_.Fetch(url, kind);
    if (page.Responded) {
        silentInARow_ = 0;
        return page;
    }

    if (kind != PageKind::Listing) recordLost_ = true;
    const int category = state_.CategoryIndex;
    report_.Add({std::string(category >= 0 && category < 6 ? CategoryNames[category] : ""),
                 ShiftJisToUtf8(state_.AreaName), ReportKind(kind, areaMode_), ShiftJisToUtf8(url),
                 "応答がありません", 1});
    if (++silentInARow_ == GiveUpAfterSilentPages && giveUp_) giveUp_();
    return page;
}

}  // namespace kel

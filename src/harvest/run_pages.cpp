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

bool RunPageSource::IsPortalFailure(int id) const {
    return id >= 0 && id < static_cast<int>(portal_.size()) && portal_[id];
}

void RunPageSource::Settle(bool written) {
    if (again_ != NoFailure && (written || failedSinceAgain_)) report_.Drop(again_);
    again_ = NoFailure;
}

Page RunPageSource::Fetch(const std::string& url, PageKind kind) {
    Page page = inner_.Fetch(url, kind);
    lastFailure_ = NoFailure;
    const bool portal =
        watch_.Note(page.Read ? DownloadFailure::None : page.Failure, page.HttpStatus);
    if (watch_.ForbiddenInARow() == 0) forbiddenInARow_.clear();
    // A transfer ended by the user's stop is no failure of the portal, and no fetch.
    const bool stopped = page.Failure == DownloadFailure::Stopped;

    // The page as the report names it, made only when the report needs it.
    const auto described = [&] {
        const int category = state_.CategoryIndex;
        return FailedPage{std::string(category >= 0 && category < 6 ? CategoryNames[category] : ""),
                          ShiftJisToUtf8(state_.AreaName),
                          ReportKind(kind, areaMode_),
                          ShiftJisToUtf8(url),
                          page.Problem,
                          page.Attempts};
    };
    if (!stopped && (report_.HasEarlier() || again_ != NoFailure)) {
        // The page has been fetched again: what an earlier try said of it goes.
        const FailedPage fetched = described();
        report_.DropEarlier(fetched);
        if (again_ != NoFailure && report_.UrlOf(again_) == fetched.Url) {
            report_.Drop(again_);
            again_ = NoFailure;
        }
    }
    if (page.Read) {
        silentInARow_ = 0;
        return page;
    }
    // What could not be read is never parsed: an error page's body is not the
    // page, so a listing ends its pair and a telephone stays empty.
    page.Lines = {};

    // A salon loses its record when its detail page is missing, or when its
    // telephone sub-page may still come on a later try; a telephone sub-page that
    // answered with a lasting error leaves the record with an empty telephone.
    const bool losesRecord =
        kind == PageKind::Detail ||
        (kind == PageKind::Telephone && (stopped || IsTransient(page.Failure, page.HttpStatus)));
    if (losesRecord) recordLost_ = true;
    if (stopped) return page;

    const int id = report_.Add(described());
    lastFailure_ = id;
    failedSinceAgain_ = true;
    if (losesRecord && lostBy_ == NoFailure) lostBy_ = id;
    portal_.resize(id + 1, false);
    portal_[id] = portal;
    if (watch_.ForbiddenInARow() > 0) {
        forbiddenInARow_.push_back(id);
        // The answers that made the block were the portal's, from the first one on.
        if (portal)
            for (int earlier : forbiddenInARow_) portal_[earlier] = true;
    }
    // Only pages without any response count towards giving up: an error status
    // is an answer, so the portal is still there.
    if (!IsNoResponse(page.Failure))
        silentInARow_ = 0;
    else if (++silentInARow_ == GiveUpAfterSilentPages && giveUp_)
        giveUp_();
    return page;
}

}  // namespace kel

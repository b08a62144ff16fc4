#include "harvest/run_pages.h"

#include <utility>

#include "common/text.h"
#include "harvest/selection_lists.h"

namespace kel {

namespace {

FailedPageKind ReportKind(PageKind kind, AreaMode areaMode) {
    switch (kind) {
        case PageKind::Listing:
            return areaMode == AreaMode::NewListings ? FailedPageKind::Search
                                                     : FailedPageKind::Listing;
        case PageKind::Detail:
            return FailedPageKind::Detail;
        case PageKind::Telephone:
            break;
    }
    return FailedPageKind::Telephone;
}

}  // namespace

RunPageSource::RunPageSource(PageSource& inner, RunState& state, AreaMode areaMode,
                             FailureReport& report, std::function<void()> giveUp)
    : inner_(inner),
      state_(state),
      areaMode_(areaMode),
      report_(report),
      giveUp_(std::move(giveUp)) {}

void RunPageSource::Report(FailedPageKind kind, const std::string& url, const std::string& problem,
                           int attempts) {
    const int category = state_.CategoryIndex;
    report_.Add({std::string(category >= 0 && category < 6 ? CategoryNames[category] : ""),
                 ShiftJisToUtf8(state_.AreaName), kind, ShiftJisToUtf8(url), problem, attempts});
}

void RunPageSource::ReportForeignLink(const std::string& link) {
    ++foreignLinks_;
    Report(FailedPageKind::Detail, link, "対象外のリンク", 0);
}

Page RunPageSource::Fetch(const std::string& url, PageKind kind) {
    Page page = inner_.Fetch(url, kind);
    if (page.Read) {
        ++state_.PagesRead;
        silentInARow_ = 0;
        return page;
    }
    // What could not be read is never parsed: an error page's body is not the
    // page, so a listing ends its pair and a telephone stays empty.
    page.Lines = {};

    // A salon loses its record when its detail page is missing, or when its
    // telephone sub-page may still come on a later try; a telephone sub-page that
    // answered with a lasting error leaves the record with an empty telephone.
    const bool stopped = page.Failure == DownloadFailure::Stopped;
    if (kind == PageKind::Detail ||
        (kind == PageKind::Telephone && (stopped || IsTransient(page.Failure, page.HttpStatus))))
        recordLost_ = true;
    // A transfer ended by the user's stop is no failure of the portal.
    if (stopped) return page;

    Report(ReportKind(kind, areaMode_), url, page.Problem, page.Attempts);
    // Only pages without any response count towards giving up: an error status
    // is an answer, so the portal is still there.
    if (!IsNoResponse(page.Failure))
        silentInARow_ = 0;
    else if (++silentInARow_ == GiveUpAfterSilentPages && giveUp_)
        giveUp_();
    return page;
}

}  // namespace kel

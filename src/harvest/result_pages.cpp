#include "harvest/result_pages.h"

#include "common/url.h"
#include "harvest/next_page_link.h"

namespace kel {

ResultPages::ResultPages(HarvestWorker& worker, std::string firstUrl, std::string siteBase,
                         bool countEndsPaging)
    : worker_(worker),
      url_(std::move(firstUrl)),
      siteBase_(std::move(siteBase)),
      following_(worker.GetSelection().AllPages),
      countEndsPaging_(countEndsPaging) {}

LineList ResultPages::FetchFirst() {
    if (following_) {
        fetched_.insert(url_);
        worker_.State().PageNumber = 1;
    }
    return FetchListingPage(worker_, url_);
}

bool ResultPages::FetchNext(LineList& lines) {
    if (!following_ || worker_.stopRequested()) return false;
    const RunState& state = worker_.State();
    if (countEndsPaging_ && state.DoneCount >= state.ResultCount) return false;
    if (static_cast<int>(fetched_.size()) >= worker_.GetSelection().MaxPages) return false;

    const std::optional<std::string> href = FindNextPageLink(lines, worker_.stopFlag());
    if (!href) return false;
    const std::optional<std::string> resolved = ResolveUrl(url_, *href);
    const std::optional<std::string> next =
        resolved ? OnSiteAsHttps(*resolved, siteBase_) : std::nullopt;
    if (!next || !fetched_.insert(*next).second) return false;

    url_ = *next;
    ++worker_.State().PageNumber;
    lines = FetchListingPage(worker_, url_);
    return !lines.empty();
}

void ResultPages::HandOverLink(Extractor extract, std::string_view href, bool asHttps) {
    if (!IsAbsoluteReference(href)) return;
    const std::optional<std::string> resolved = ResolveUrl(url_, href);
    std::optional<std::string> onSite;
    if (resolved)
        for (const std::string* site :
             {&worker_.Sites().MainSiteBase, &worker_.Sites().ClinicSiteBase})
            if (!onSite) onSite = OnSiteAsHttps(*resolved, *site);
    if (!onSite) {
        worker_.Pages().ReportForeignLink(std::string(href));
        return;
    }
    HandOver(extract, CutAtQuery(asHttps ? *onSite : *resolved));
}

void ResultPages::HandOver(Extractor extract, const std::string& url) {
    if (following_ && !handedOver_.insert(url).second) return;
    kel::HandOver(worker_, extract, url);
}

}  // namespace kel

#include "harvest/result_pages.h"

#include "common/url.h"
#include "harvest/next_page_link.h"

namespace kel {

ResultPages::ResultPages(HarvestWorker& thread, std::string firstUrl, std::string siteBase,
                         bool countEndsPaging)
    : thread_(thread),
      url_(std::move(firstUrl)),
      siteBase_(std::move(siteBase)),
      following_(thread.GetSelection().AllPages),
      countEndsPaging_(countEndsPaging) {}

LineList ResultPages::FetchFirst() {
    if (following_) {
        fetched_.insert(url_);
        thread_.State().PageNumber = 1;
    }
    return FetchListingPage(thread_, url_);
}

bool ResultPages::FetchNext(LineList& lines) {
    if (!following_ || thread_.Terminated()) return false;
    const RunState& state = thread_.State();
    if (countEndsPaging_ && state.DoneCount >= state.ResultCount) return false;
    if (static_cast<int>(fetched_.size()) >= thread_.GetSelection().MaxPages) return false;

    const std::optional<std::string> href = FindNextPageLink(lines, thread_.TerminatedFlag());
    if (!href) return false;
    const std::optional<std::string> resolved = ResolveUrl(url_, *href);
    const std::optional<std::string> next =
        resolved ? OnSiteAsHttps(*resolved, siteBase_) : std::nullopt;
    if (!next || !fetched_.insert(*next).second) return false;

    url_ = *next;
    ++thread_.State().PageNumber;
    lines = FetchListingPage(thread_, url_);
    return !lines.empty();
}

void ResultPages::HandOverLink(Extractor extract, std::string_view href, bool asHttps) {
    if (!IsAbsoluteReference(href)) return;
    const std::optional<std::string> resolved = ResolveUrl(url_, href);
    std::optional<std::string> onSite;
    if (resolved)
        for (const std::string* site :
             {&thread_.Sites().MainSiteBase, &thread_.Sites().ClinicSiteBase})
            if (!onSite) onSite = OnSiteAsHttps(*resolved, *site);
    if (!onSite) {
        thread_.Pages().ReportForeignLink(std::string(href));
        return;
    }
    HandOver(extract, CutAtQuery(asHttps ? *onSite : *resolved));
}

void ResultPages::HandOver(Extractor extract, const std::string& url) {
    if (following_ && !handedOver_.insert(url).second) return;
    kel::HandOver(thread_, extract, url);
}

}  // namespace kel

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
    RunState& state = thread_.State();
    if (const RetryPoint* point = thread_.CarriedOn(); point && point->Pages) {
        const ResultPagesPoint& at = *point->Pages;
        url_ = at.Url;
        fetched_ = at.Fetched;
        handedOver_ = at.HandedOver;
        carriedOnFrom_ = at.PageNumber;
        state.PageNumber = at.PageNumber;
        if (!ReadsCount()) {
            state.ResultCount = at.ResultCount;
            state.DoneCount = at.DoneCount;
        }
        return Fetch();
    }
    if (following_) {
        fetched_.insert(url_);
        state.PageNumber = 1;
    }
    return Fetch();
}

void ResultPages::ReadCount(const LineList& lines,
                            const std::function<bool(std::string_view)>& isCountLine,
                            const Pattern& countPattern) {
    if (ReadsCount() && ReadResultCount(thread_, lines, isCountLine, countPattern))
        NoteRetry(thread_.Pages().LastFailure());
}

// Fetches the page at url_; one that could not be read is noted for the second try.
LineList ResultPages::Fetch() {
    LineList lines = FetchListingPage(thread_, url_);
    NoteRetry(thread_.Pages().LastFailure());
    return lines;
}

// Notes the page at url_, whose report line is `failure`, with where the pair
// stood, for the second try.
void ResultPages::NoteRetry(int failure) {
    if (failure == RunPageSource::NoFailure) return;
    const RunState& state = thread_.State();
    thread_.NoteRetry({failure,
                       state.CategoryIndex,
                       state.AreaIndex,
                       nullptr,
                       {},
                       ResultPagesPoint{url_, state.PageNumber, state.ResultCount, state.DoneCount,
                                        fetched_, handedOver_}});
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
    lines = Fetch();
    return !lines.empty();
}

void ResultPages::HandOver(Extractor extract, const std::string& url) {
    if (following_ && !handedOver_.insert(url).second) return;
    kel::HandOver(thread_, extract, url);
}

}  // namespace kel

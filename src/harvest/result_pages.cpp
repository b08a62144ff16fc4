#include "harvest/result_pages.h"

#include "common/text.h"
#include "common/url.h"
#include "harvest/next_page_link.h"

namespace kel {

ResultPages::ResultPages(HarvestWorker& worker, std::string firstUrl, std::string siteBase,
                         bool countEndsPaging)
    : worker_(worker),
      url_(std::move(firstUrl)),
      siteBase_(std::move(siteBase)),
      following_(worker.GetSelection().AllPages),
      countEndsPaging_(countEndsPaging),
      firstUrl_(url_) {}

LineList ResultPages::FetchFirst() {
    RunState& state = worker_.State();
    if (const RetryPoint* point = worker_.CarriedOn(); point && point->Pages) {
        const ResultPagesPoint& at = *point->Pages;
        url_ = at.Url;
        fetched_ = at.Fetched;
        handedOver_ = at.HandedOver;
        carriedOnFrom_ = at.PageNumber;
        state.PageNumber = at.PageNumber;
        if (!ReadsCount()) {
            state.ResultCount = at.ResultCount;
            state.DoneCount = at.DoneCount;
            laterPage_ = true;
        }
        return Fetch();
    }
    if (following_) {
        fetched_.insert(url_);
        state.PageNumber = 1;
    }
    return Fetch();
}

void ResultPages::ReadCount(LineList& lines,
                            const std::function<bool(std::string_view)>& isCountLine,
                            const Pattern& countPattern) {
    isCountLine_ = isCountLine;
    if (!ReadsCount()) {
        Usable(lines);
    } else if (ReadResultCount(worker_, lines, isCountLine, countPattern)) {
        NoteRetry(worker_.Pages().LastFailure());
    }
}

// Fetches the page at url_; one that could not be read is noted for the second try.
LineList ResultPages::Fetch() {
    LineList lines = FetchListingPage(worker_, url_);
    NoteRetry(worker_.Pages().LastFailure());
    linksOnPage_ = 0;
    // An empty body read whole is a page too (and no result page).
    unread_ = worker_.Pages().LastFailure() != RunPageSource::NoFailure || worker_.stopRequested();
    return lines;
}

bool ResultPages::Usable(LineList& lines) {
    if (unread_) return false;
    bool counted = false;
    for (std::string_view line : lines)
        if ((counted = isCountLine_(Trim(line)))) break;
    if (!counted) {
        NoteRetry(worker_.Pages().RejectPage(PageKind::Listing));
        lines = {};
        unread_ = true;
        return false;
    }
    const RunState& state = worker_.State();
    promised_ = state.ResultCount > state.DoneCount;
    return true;
}

bool ResultPages::LinksMissing() {
    if (!laterPage_ || unread_ || linksOnPage_ > 0 || !promised_) return false;
    NoteRetry(worker_.Pages().RejectPage(PageKind::Listing, "店舗へのリンクがありません"));
    unread_ = true;
    return true;
}

// Notes the page at url_, whose report line is `failure`, with where the pair
// stood, for the second try.
void ResultPages::NoteRetry(int failure) {
    if (failure == RunPageSource::NoFailure) return;
    const RunState& state = worker_.State();
    worker_.NoteRetry({failure,
                       state.CategoryIndex,
                       state.AreaIndex,
                       nullptr,
                       {},
                       ResultPagesPoint{url_, state.PageNumber, state.ResultCount, state.DoneCount,
                                        fetched_, handedOver_}});
}

bool ResultPages::FetchNext(LineList& lines) {
    if (Follow(lines)) return true;
    // A count that promised salons, and pages read whole that linked none: the
    // pair's links are no longer recognised.
    const RunState& state = worker_.State();
    if (!worker_.stopRequested() && !unread_ && carriedOnFrom_ <= 1 && linksInPair_ == 0 &&
        state.ResultCount > 0)
        worker_.Pages().ReportNoSalonLinks(firstUrl_);
    return false;
}

bool ResultPages::Follow(LineList& lines) {
    if (worker_.stopRequested() || LinksMissing() || !following_) return false;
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
    lines = Fetch();
    laterPage_ = true;
    return Usable(lines);
}

void ResultPages::HandOverLink(Extractor extract, std::string_view href, bool asHttps) {
    if (!IsAbsoluteReference(href)) return;
    ++linksOnPage_;
    ++linksInPair_;
    if (href.size() > MaxLinkBytes) {
        Hand(extract, std::string(href), href);
        return;
    }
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
    Hand(extract, CutAtQuery(asHttps ? *onSite : *resolved), href);
}

void ResultPages::HandOver(Extractor extract, const std::string& url) {
    ++linksOnPage_;
    ++linksInPair_;
    Hand(extract, url, url);
}

void ResultPages::Hand(Extractor extract, const std::string& url, std::string_view asWritten) {
    if (url.size() > MaxLinkBytes) {
        // The report shows its beginning: the line stays one a reader can open.
        constexpr std::size_t shown = 200;
        worker_.Pages().ReportForeignLink(
            std::string(asWritten.substr(0, shown)) + "...",
            std::string(ForeignLinkProblem) + "（長さが 8 KB を超えています）");
        return;
    }
    if (following_ && !handedOver_.insert(url).second) return;
    kel::HandOver(worker_, extract, url);
}

}  // namespace kel

/*
 * Walks the result pages of one pair, from its first page or from the point where an earlier try
 * failed, and hands the salons they link to the worker. FetchFirst comes first, then FetchNext
 * replaces the caller's lines until it returns false; links are handed over between the two, while
 * url_ is still the page they came from. Each failure is noted together with the walk's position,
 * and the end of the object's life tells the worker whether the walk was whole.
 */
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

// The worker is used here for the last time, so it must outlive this object.
ResultPages::~ResultPages() { worker_.NoteWalk(WalkWhole()); }

// A failed page or a stop outweighs everything else. Next comes the end FetchNext recorded; only a
// walk without one is judged by the count, so 20 done of 20 is whole and 19 is not.
bool ResultPages::WalkWhole() const {
    if (failed_ || worker_.stopRequested()) return false;
    if (followingEnd_) return *followingEnd_;
    const RunState& state = worker_.State();
    return state.DoneCount >= state.ResultCount;
}

LineList ResultPages::FetchFirst() {
    RunState& state = worker_.State();
    if (const RetryPoint* point = worker_.CarriedOn(); point && point->Pages) {
        const ResultPagesPoint& at = *point->Pages;
        url_ = at.Url;
        // Both sets come back with the position, so pages fetched and salons handed over before
        // the failure are not taken twice.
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
        // The first page counts towards MaxPages, and a later link back to it ends the walk.
        fetched_.insert(url_);
        state.PageNumber = 1;
    }
    return Fetch();
}

void ResultPages::ReadCount(const LineList& lines,
                            const std::function<bool(std::string_view)>& isCountLine,
                            const Pattern& countPattern) {
    if (ReadsCount() && ReadResultCount(worker_, lines, isCountLine, countPattern))
        NoteRetry(worker_.Pages().LastFailure());
}

// Fetches the page at url_; one that could not be read is noted for the second try.
LineList ResultPages::Fetch() {
    LineList lines = FetchListingPage(worker_, url_);
    NoteRetry(worker_.Pages().LastFailure());
    // A page that links no next page, or the last the cap allows, ends the
    // pair: its salons are all the pair still has (for the time left).
    if (following_)
        worker_.State().LastPage =
            static_cast<int>(fetched_.size()) >= worker_.GetSelection().MaxPages ||
            !FindNextPageLink(lines, worker_.stopFlag());
    return lines;
}

// Notes the page at url_, whose report line is `failure`, with where the pair
// stood, for the second try.
void ResultPages::NoteRetry(int failure) {
    // Callers pass the last failure unchecked, so a page that was read ends here. Once set,
    // failed_ stays set and the walk can no longer be whole.
    if (failure == RunPageSource::NoFailure) return;
    failed_ = true;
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
    if (!following_) return false;
    // Where following ends, and whether the pair's pages end there too.
    const auto end = [this](bool whole) {
        followingEnd_ = whole;
        return false;
    };
    if (worker_.stopRequested()) return end(false);
    const RunState& state = worker_.State();
    if (countEndsPaging_ && state.DoneCount >= state.ResultCount) return end(true);
    // The cap may leave pages unread, so this end is not whole, unlike reaching the count above.
    if (static_cast<int>(fetched_.size()) >= worker_.GetSelection().MaxPages) return end(false);

    const std::optional<std::string> href = FindNextPageLink(lines, worker_.stopFlag());
    // The search takes the stop flag too, so finding no link proves the last page only if no stop
    // was requested.
    if (!href) return end(!worker_.stopRequested());
    const std::optional<std::string> resolved = ResolveUrl(url_, *href);
    const std::optional<std::string> next =
        resolved ? OnSiteAsHttps(*resolved, siteBase_) : std::nullopt;
    if (!next) return end(false);
    // A next link to a page already fetched would loop forever; it counts as the regular end.
    if (!fetched_.insert(*next).second) return end(true);

    // The address and page number move on before the fetch, because a failure is noted with both,
    // and the new page's relative links resolve against url_.
    url_ = *next;
    ++worker_.State().PageNumber;
    lines = Fetch();
    if (lines.empty()) return end(false);
    return true;
}

void ResultPages::HandOverLink(Extractor extract, std::string_view href, bool asHttps) {
    if (!IsAbsoluteReference(href)) return;
    const std::optional<std::string> resolved = ResolveUrl(url_, href);
    std::optional<std::string> onSite;
    if (resolved)
        for (const std::string* site :
             {&worker_.Sites().MainSiteBase, &worker_.Sites().ClinicSiteBase})
            if (!onSite) onSite = OnSiteAsHttps(*resolved, *site);
    // A link that cannot be resolved ends up here as well as one on neither site; both are
    // reported as written and not handed over.
    if (!onSite) {
        worker_.Pages().ReportForeignLink(std::string(href));
        return;
    }
    HandOver(extract, CutAtQuery(asHttps ? *onSite : *resolved));
}

void ResultPages::HandOver(Extractor extract, const std::string& url) {
    // Repeats are dropped only while following pages; otherwise each call reaches the worker,
    // duplicates included.
    if (following_ && !handedOver_.insert(url).second) return;
    // The qualifier is needed: inside the class, the plain name finds this method and not the free
    // function.
    kel::HandOver(worker_, extract, url);
}

}  // namespace kel

#include "harvest/listings/result_pages.h"

#include "common/text.h"
#include "common/url.h"
#include "harvest/listings/next_page_link.h"

namespace kel {

std::optional<PageLink> HrefLink(std::string_view cp932, std::string_view utf8) {
    std::optional<std::string> href = HrefValue(cp932);
    if (!href) return std::nullopt;
    std::optional<std::string> asWritten = HrefValue(utf8);
    return PageLink{*href, asWritten ? std::move(*asWritten) : ShiftJisToUtf8(*href)};
}

std::vector<PageLink> MatchedHrefs(const Pattern& pattern, std::string_view line) {
    const std::vector<std::string> matches = pattern.FindAll(Utf8ToShiftJis(line));
    // The same matches on the page's own text, where no character was lost.
    const std::vector<std::string> asWritten = pattern.FindAll(line, TextEncoding::Utf8);
    std::vector<PageLink> hrefs;
    for (std::size_t i = 0; i < matches.size(); ++i)
        if (std::optional<PageLink> href = HrefLink(
                matches[i], asWritten.size() == matches.size() ? asWritten[i] : std::string()))
            hrefs.push_back(std::move(*href));
    return hrefs;
}

ResultPages::ResultPages(PairContext& pair, std::string firstUrl, std::string siteBase,
                         bool countEndsPaging)
    : pair_(pair),
      url_(std::move(firstUrl)),
      siteBase_(std::move(siteBase)),
      following_(pair.RunSelection.AllPages),
      countEndsPaging_(countEndsPaging),
      firstUrl_(url_) {}

ResultPages::~ResultPages() {
    // The walk is over: a page not rejected by now was a result page.
    pair_.Pages.AcceptListing();
    pair_.Ledger.NoteWalk(pair_.State.CategoryIndex, pair_.State.AreaIndex, WalkWhole());
}

bool ResultPages::WalkWhole() const {
    if (failed_ || pair_.StopRequested()) return false;
    if (followingEnd_) return *followingEnd_;
    const RunState& state = pair_.State;
    return state.DoneCount >= state.ResultCount;
}

LineList ResultPages::FetchFirst() {
    RunState& state = pair_.State;
    if (const RetryPoint* point = pair_.CarriedOn; point && point->Pages) {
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
    } else if (ReadResultCount(pair_, lines, isCountLine, countPattern)) {
        NoteRetry(pair_.Pages.LastFailure());
    }
}

// Fetches the page at url_; one that could not be read is noted for the second try.
LineList ResultPages::Fetch() {
    pair_.Pages.AcceptListing();  // the page read before, not rejected, was a result page
    LineList lines = FetchListingPage(pair_, url_);
    NoteRetry(pair_.Pages.LastFailure());
    linksOnPage_ = 0;
    // A page that links no next page, or the last the cap allows, ends the
    // pair: its salons are all the pair still has (for the time left).
    if (following_)
        pair_.State.LastPage = static_cast<int>(fetched_.size()) >= pair_.RunSelection.MaxPages ||
                               !FindNextPageLink(lines, pair_.Stop);
    return lines;
}

bool ResultPages::Usable(LineList& lines) {
    // A page that could not be read is noted already; a stopped one is no page.
    if (failed_ || pair_.StopRequested()) return false;
    bool counted = false;
    for (std::string_view line : lines)
        if ((counted = isCountLine_(Trim(line)))) break;
    if (!counted) {
        NoteRetry(pair_.Pages.RejectPage(PageKind::Listing));
        lines = {};
        return false;
    }
    const RunState& state = pair_.State;
    promised_ = state.ResultCount > state.DoneCount;
    return true;
}

bool ResultPages::LinksMissing() {
    if (!laterPage_ || failed_ || linksOnPage_ > 0 || !promised_) return false;
    NoteRetry(pair_.Pages.RejectPage(PageKind::Listing, "店舗へのリンクがありません"));
    return true;
}

// Notes the page at url_, whose report line is `failure`, with where the pair
// stood, for the second try.
void ResultPages::NoteRetry(int failure) {
    if (failure == RunPageSource::NoFailure) return;
    failed_ = true;
    const RunState& state = pair_.State;
    pair_.Ledger.NoteRetry({failure,
                            state.CategoryIndex,
                            state.AreaIndex,
                            nullptr,
                            {},
                            ResultPagesPoint{url_, state.PageNumber, state.ResultCount,
                                             state.DoneCount, fetched_, handedOver_}});
}

bool ResultPages::FetchNext(LineList& lines) {
    if (Follow(lines)) return true;
    // A count that promised salons, and pages read whole that linked none: the
    // pair's links are no longer recognised.
    const RunState& state = pair_.State;
    if (!pair_.StopRequested() && !failed_ && carriedOnFrom_ <= 1 && linksInPair_ == 0 &&
        state.ResultCount > 0)
        pair_.Pages.ReportNoSalonLinks(firstUrl_);
    return false;
}

bool ResultPages::Follow(LineList& lines) {
    if (!pair_.StopRequested() && LinksMissing()) return false;
    if (!following_) return false;
    // Where following ends, and whether the pair's pages end there too.
    const auto end = [this](bool whole) {
        followingEnd_ = whole;
        return false;
    };
    if (pair_.StopRequested()) return end(false);
    const RunState& state = pair_.State;
    if (countEndsPaging_ && state.DoneCount >= state.ResultCount) return end(true);
    if (static_cast<int>(fetched_.size()) >= pair_.RunSelection.MaxPages) return end(false);

    const std::optional<std::string> href = FindNextPageLink(lines, pair_.Stop);
    if (!href) return end(!pair_.StopRequested());
    const std::optional<std::string> resolved = ResolveUrl(url_, *href);
    const std::optional<std::string> next =
        resolved ? OnSiteAsHttps(*resolved, siteBase_) : std::nullopt;
    if (!next) return end(false);
    if (!fetched_.insert(*next).second) return end(true);

    url_ = *next;
    ++pair_.State.PageNumber;
    lines = Fetch();
    laterPage_ = true;
    if (!Usable(lines)) return end(false);
    return true;
}

void ResultPages::HandOverLink(Extractor extract, const PageLink& href, bool asHttps) {
    if (!IsAbsoluteReference(href.ShiftJis)) return;
    ++linksOnPage_;
    ++linksInPair_;
    if (href.ShiftJis.size() > MaxLinkBytes) {
        Hand(extract, href, href.ShiftJis);
        return;
    }
    // The salon's URL on the portal, up to its query, or nothing off it.
    const auto onPortal = [&](std::string_view link) -> std::optional<std::string> {
        const std::optional<std::string> resolved = ResolveUrl(url_, link);
        std::optional<std::string> onSite;
        if (resolved)
            for (const std::string* site : {&pair_.Sites.MainSiteBase, &pair_.Sites.ClinicSiteBase})
                if (!onSite) onSite = OnSiteAsHttps(*resolved, *site);
        if (!onSite) return std::nullopt;
        return CutAtQuery(asHttps ? *onSite : *resolved);
    };
    const std::optional<std::string> url = onPortal(href.ShiftJis);
    if (!url) {
        pair_.Pages.ReportForeignLink(href.ShiftJis);
        return;
    }
    const std::optional<std::string> asWritten = onPortal(href.Utf8);
    Hand(extract, {*url, asWritten ? *asWritten : ShiftJisToUtf8(*url)}, href.ShiftJis);
}

void ResultPages::HandOver(Extractor extract, const PageLink& url) {
    ++linksOnPage_;
    ++linksInPair_;
    Hand(extract, url, url.ShiftJis);
}

void ResultPages::Hand(Extractor extract, const PageLink& link, std::string_view asWritten) {
    const std::string url = PercentEncodeNonAscii(link.Utf8);
    if (url.size() > MaxLinkBytes) {
        // The report shows its beginning: the line stays one a reader can open.
        constexpr std::size_t shown = 200;
        pair_.Pages.ReportForeignLink(
            std::string(asWritten.substr(0, shown)) + "...",
            std::string(ForeignLinkProblem) + "（長さが 8 KB を超えています）");
        return;
    }
    if (following_ && !handedOver_.insert(url).second) return;
    // The file keeps the characters as its encoding writes the page's text (a
    // character the code page lacks as "?").
    const std::string shown = pair_.Extractor.Text.IsUtf8() ? link.Utf8 : Utf8ToShiftJis(link.Utf8);
    // A page that links a salon is a result page, judged before the salon's pages are asked for.
    pair_.Pages.AcceptListing();
    kel::HandOverSalon(pair_, extract, url, shown == url ? std::string() : shown);
}

}  // namespace kel

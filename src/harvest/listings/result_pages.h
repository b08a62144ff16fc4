// The result pages of one pair: the first page, and with every page wanted the
// pages after it, each reached through the page's own next-page link.
#pragma once

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "harvest/listings/listing_steps.h"
#include "harvest/run/second_try.h"

namespace kel {

// A salon link longer than this is no URL the portal can mean (servers refuse
// request lines this long): it is reported, as a link off the portal is, and
// never requested.
inline constexpr std::size_t MaxLinkBytes = 8 * 1024;

// A salon link as the page wrote it: in the code page, as the harvest reads
// pages, and in the page's own UTF-8, which keeps every character.
struct PageLink {
    std::string ShiftJis;
    std::string Utf8;
};

// The value of the first href="..." of `cp932` and of its UTF-8 form `utf8`
// (HrefValue), or nothing when the code page text has none. The UTF-8 value is
// the converted one when the page's own text gives none.
std::optional<PageLink> HrefLink(std::string_view cp932, std::string_view utf8);
// The href of each match of `pattern` on `line` (UTF-8, as the page has it).
std::vector<PageLink> MatchedHrefs(const Pattern& pattern, std::string_view line);

class ResultPages {
public:
    // `firstUrl` is the pair's listing or search page on the site `siteBase`.
    // With `countEndsPaging`, following also ends once DoneCount has reached
    // ResultCount (for harvesters that hand over no more than the count).
    ResultPages(PairContext& pair, std::string firstUrl, std::string siteBase,
                bool countEndsPaging);
    // Tells the run's ledger whether the pair's walk was whole (NoteWalk).
    ~ResultPages();
    ResultPages(const ResultPages&) = delete;
    ResultPages& operator=(const ResultPages&) = delete;

    // Fetches the first page and returns its lines. When the pair is carried on
    // from a page that could not be read before (the run's second try), that
    // page is fetched instead, with the pair's counts as they stood.
    LineList FetchFirst();
    // Whether the page FetchFirst read is the pair's first, whose count line
    // gives ResultCount (not so for a pair carried on from a later page).
    bool ReadsCount() const { return carriedOnFrom_ <= 1; }
    // Reads ResultCount from `lines` when the page gives it (ReadResultCount);
    // a first page without any count line is noted for the second try. A later
    // page the pair is carried on from is checked as FetchNext checks its pages
    // (its lines are dropped when it is rejected).
    void ReadCount(LineList& lines, const std::function<bool(std::string_view)>& isCountLine,
                   const Pattern& countPattern);

    // With every page wanted: replaces `lines` with the next page's and returns
    // true, or returns false when following ends (no next-page link, a link off
    // the site or to a page already fetched, the page cap, the stop request, the
    // count reached, or a page that could not be read). Otherwise always false.
    // A page after the first that has no count line, or whose salons the count
    // still promises and which links none, is no result page: it is rejected
    // (and noted for the second try), and following ends there. When following
    // ends, a pair whose count promised salons and whose pages linked none is
    // reported as such.
    bool FetchNext(LineList& lines);

    // Hands `url` to `extract`; with every page wanted, a URL already handed
    // over in this pair is skipped (a salon that moved to the next page while
    // the run was reading). One longer than MaxLinkBytes is reported instead.
    void HandOver(Extractor extract, const PageLink& url);

    // Hands over the salon link `href`, as written on the page being read, up
    // to its query: only an http or https link to the main or the clinic site
    // (host and port), over https when `asHttps`, else with the page's scheme.
    // Any other link that names its scheme or host (another site, "javascript:",
    // "mailto:"), or one longer than MaxLinkBytes, is never requested: it is
    // counted and reported as off the portal. A link without either is no salon
    // link and is passed by.
    // The salon is requested with the link's characters percent-encoded as
    // UTF-8; the record keeps them as the file's encoding writes the page's text.
    void HandOverLink(Extractor extract, const PageLink& href, bool asHttps);

    // Whether the walk read the pair whole: no result page failed and no stop
    // came, and following ended at a page without a next page (or one leading
    // back to a page read) or at the count; with the first page only, when
    // that page held the whole count.
    bool WalkWhole() const;

private:
    LineList Fetch();
    void NoteRetry(int failure);
    bool Follow(LineList& lines);
    // Whether the later page in `lines` is a result page; when it is not, it is
    // rejected and its lines dropped.
    bool Usable(LineList& lines);
    // Whether the later page just handed over linked none of the salons its
    // count promised; it is then rejected.
    bool LinksMissing();
    // Hands `url` over, unless it is too long: then `asWritten` is reported.
    void Hand(Extractor extract, const PageLink& url, std::string_view asWritten);

    PairContext& pair_;
    int carriedOnFrom_ = 0;  // the page number the pair is carried on from
    std::string url_;        // of the page being read
    std::string siteBase_;
    bool following_;
    bool countEndsPaging_;
    std::set<std::string> fetched_;
    std::set<std::string> handedOver_;
    bool failed_ = false;               // a result page could not be read, or was rejected
    std::optional<bool> followingEnd_;  // whether following ended where the pages do
    std::string firstUrl_;
    std::function<bool(std::string_view)> isCountLine_;
    bool laterPage_ = false;  // the page being read is not the pair's first
    bool promised_ = false;   // the count promised salons when that page was read
    int linksOnPage_ = 0;     // salon links the page being read gave (off the portal too)
    int linksInPair_ = 0;
};

}  // namespace kel

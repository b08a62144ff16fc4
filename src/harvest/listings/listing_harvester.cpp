// The all-stores listing harvest: one listing page per category and prefecture,
// the one routine below driven by the table of the three harvesters' differences.
#include <algorithm>
#include <array>
#include <cstdio>

#include "common/text.h"
#include "extract/category.h"
#include "extract/extractors.h"
#include "harvest/listings/harvesters.h"
#include "harvest/listings/listing_steps.h"
#include "harvest/listings/result_pages.h"

namespace kel {

namespace {

struct ListingRules {
    bool onClinicSite;
    std::string_view countLineStart;  // the count line begins with this ("" for any)
    std::string_view countMarker;     // and contains this
    Pattern countPattern;
    std::string_view blockStart;  // first line containing it opens the block; "": the count line
    Pattern linkPattern;
    bool onePerLine;  // clinic form: first match per line, until DoneCount reaches ResultCount
    Extractor extract;
};

// The three forms of listing page, one row each in the table below.
enum class ListingForm { Hair, Salon, Clinic };

const ListingRules& RulesFor(ListingForm form) {
    static const std::array<ListingRules, 3> table = {{
        {false, "", "numberOfResult", Pattern(ResultCountPattern), "<h3 class=",
         Pattern(R"(<h3 class="slnName"><a href="(.*?)</a>)"), false, ExtractHairSalon},
        {false, "<opt", "numberOfResult", Pattern(R"(<span class="numberOfResult">(.*?)</span>件)"),
         "", Pattern(R"(<h3 class="slcHead"><a href="(.*?)</a>)"), false, ExtractSalon},
        {true, "", "result-heading__count",
         Pattern(R"(<span class="c-search-result-heading__count">(.*?)</span>件)"), "",
         Pattern(R"(<p class="clinic__name"><a href="(.*?)</a></p></div>)"), true, ExtractClinic},
    }};
    return table[static_cast<std::size_t>(form)];
}

// The path before the two-digit prefecture number, by category.
constexpr std::array<std::string_view, 6> ListingPaths = {
    "/pre", "/g-nail/pre", "/g-eyelash/pre", "/relax/pre", "/esthe/pre", "/prefecture",
};

const std::string& SiteBase(const ListingRules& rules, const PairContext& pair) {
    return rules.onClinicSite ? pair.Sites.ClinicSiteBase : pair.Sites.MainSiteBase;
}

std::string ListingUrl(const ListingRules& rules, const PairContext& pair, int category, int area) {
    char number[16];
    std::snprintf(number, sizeof number, "%2.2d", area + 1);
    return SiteBase(rules, pair) + std::string(ListingPaths.at(category)) + number + "/";
}

bool IsCountLine(const ListingRules& rules, std::string_view trimmed) {
    return StartsWith(trimmed, rules.countLineStart) && HasMarker(trimmed, rules.countMarker);
}

// Hair and salon listings: the links of the first block, each handed over.
void HandOverLinkBlock(PairContext& pair, const ListingRules& rules, const LineList& lines,
                       ResultPages& pages) {
    std::size_t start = 0;
    for (;; ++start) {
        if (start == lines.size()) return;
        const std::string trimmed = Trim(lines[start]);
        const bool opens = rules.blockStart.empty() ? IsCountLine(rules, trimmed)
                                                    : HasMarker(trimmed, rules.blockStart);
        if (opens) break;
        if (pair.StopRequested()) return;
    }

    // The block ends at the first empty line and never takes the page's last line.
    std::vector<PageLink> links;
    for (std::size_t i = start; i + 1 < lines.size(); ++i) {
        if (pair.StopRequested()) break;
        const std::string trimmed = Trim(lines[i]);
        if (trimmed.empty()) break;
        for (PageLink& href : MatchedHrefs(rules.linkPattern, trimmed))
            links.push_back(std::move(href));
    }
    if (links.empty() || pair.StopRequested()) return;

    FoundDetails(pair, static_cast<int>(links.size()));
    // Whatever scheme the page gave, a link to the portal is fetched over https.
    for (const PageLink& link : links) {
        pages.HandOverLink(rules.extract, link, true);
        if (pair.StopRequested()) break;
    }
}

// Clinic listings: one link per "clinic__name" line, until the reported count.
void HandOverClinicLines(PairContext& pair, const ListingRules& rules, const LineList& lines,
                         ResultPages& pages) {
    const RunState& state = pair.State;
    FoundDetails(pair, std::min(CountMarkedLines(lines, "clinic__name"),
                                state.ResultCount - state.DoneCount));
    for (std::string_view line : lines) {
        const std::string trimmed = Trim(line);
        if (HasMarker(trimmed, "clinic__name")) {
            // The path from the first "/" to the quote after it, on the clinic site.
            const auto link =
                [&](const std::optional<std::string>& match) -> std::optional<std::string> {
                const std::size_t slash = match ? match->find('/') : std::string::npos;
                const std::size_t quote =
                    slash == std::string::npos ? slash : match->find('"', slash);
                if (quote == std::string::npos) return std::nullopt;
                return pair.Sites.ClinicSiteBase +
                       Trim(CutAtQuery(match->substr(slash, quote - slash)));
            };
            if (const auto url = link(rules.linkPattern.FindFirst(Utf8ToShiftJis(trimmed)))) {
                const auto asWritten =
                    link(rules.linkPattern.FindFirst(trimmed, TextEncoding::Utf8));
                pages.HandOver(rules.extract,
                               {*url, asWritten ? *asWritten : ShiftJisToUtf8(*url)});
            }
        }
        if (state.DoneCount >= state.ResultCount || pair.StopRequested()) break;
    }
}

void HarvestListing(PairContext& pair, ListingForm form) {
    const ListingRules& rules = RulesFor(form);
    RunState& state = pair.State;
    BeginPair(pair);
    // Clinics are handed over up to the reported count, so their pages end there too.
    ResultPages pages(pair, ListingUrl(rules, pair, state.CategoryIndex, state.AreaIndex),
                      SiteBase(rules, pair), rules.onePerLine);
    LineList lines = pages.FetchFirst();

    pages.ReadCount(
        lines, [&](std::string_view trimmed) { return IsCountLine(rules, trimmed); },
        rules.countPattern);
    if (state.ResultCount < 1 || pair.StopRequested()) {
        ShowStatus(pair);
        return;
    }
    // Further pages are read like the first, without their count line.
    do {
        if (rules.onePerLine)
            HandOverClinicLines(pair, rules, lines, pages);
        else
            HandOverLinkBlock(pair, rules, lines, pages);
    } while (pages.FetchNext(lines));
}

}  // namespace

void HarvestPair(PairContext& pair) {
    if (pair.RunSelection.Mode == AreaMode::NewListings)
        HarvestNewListings(pair);
    else if (CategoryAt(pair.State.CategoryIndex) == Category::Hair)
        HarvestHairList(pair);
    else if (CategoryAt(pair.State.CategoryIndex) == Category::Clinic)
        HarvestClinicList(pair);
    else
        HarvestSalonList(pair);
}

void HarvestHairList(PairContext& pair) { HarvestListing(pair, ListingForm::Hair); }
void HarvestSalonList(PairContext& pair) { HarvestListing(pair, ListingForm::Salon); }
void HarvestClinicList(PairContext& pair) { HarvestListing(pair, ListingForm::Clinic); }

}  // namespace kel

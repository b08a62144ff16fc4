// The all-stores listing harvest: one listing page per category and prefecture,
// the one routine below driven by the table of the three harvesters' differences.
#include <array>
#include <cstdio>

#include "common/text.h"
#include "extract/extractors.h"
#include "harvest/harvesters.h"
#include "harvest/listing_steps.h"
#include "harvest/result_pages.h"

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

enum Harvester { hvHair, hvSalon, hvClinic };

const ListingRules& RulesFor(Harvester harvester) {
    static const std::array<ListingRules, 3> table = {{
        {false, "", "numberOfResult", Pattern(ResultCountPattern), "<h3 class=",
         Pattern(R"(<h3 class="slnName"><a href="(.*?)</a>)"), false, ExtractHairSalon},
        {false, "<opt", "numberOfResult", Pattern(R"(<span class="numberOfResult">(.*?)</span>件)"),
         "", Pattern(R"(<h3 class="slcHead"><a href="(.*?)</a>)"), false, ExtractSalon},
        {true, "", "result-heading__count",
         Pattern(R"(<span class="c-search-result-heading__count">(.*?)</span>件)"), "",
         Pattern(R"(<p class="clinic__name"><a href="(.*?)</a></p></div>)"), true, ExtractClinic},
    }};
    return table[harvester];
}

// The path before the two-digit prefecture number, by category.
constexpr std::array<std::string_view, 6> ListingPaths = {
    "/pre", "/g-nail/pre", "/g-eyelash/pre", "/relax/pre", "/esthe/pre", "/prefecture",
};

const std::string& SiteBase(const ListingRules& rules, const HarvestWorker& thread) {
    return rules.onClinicSite ? thread.Sites().ClinicSiteBase : thread.Sites().MainSiteBase;
}

std::string ListingUrl(const ListingRules& rules, const HarvestWorker& thread, int category,
                       int area) {
    char number[16];
    std::snprintf(number, sizeof number, "%2.2d", area + 1);
    return SiteBase(rules, thread) + std::string(ListingPaths.at(category)) + number + "/";
}

bool IsCountLine(const ListingRules& rules, std::string_view trimmed) {
    return StartsWith(trimmed, rules.countLineStart) && HasMarker(trimmed, rules.countMarker);
}

// Hair and salon listings: the links of the first block, each handed over.
void HandOverLinkBlock(HarvestWorker& thread, const ListingRules& rules, const LineList& lines,
                       ResultPages& pages) {
    std::size_t start = 0;
    for (;; ++start) {
        if (start == lines.size()) return;
        const std::string trimmed = Trim(lines[start]);
        const bool opens = rules.blockStart.empty() ? IsCountLine(rules, trimmed)
                                                    : HasMarker(trimmed, rules.blockStart);
        if (opens) break;
        if (thread.Terminated()) return;
    }

    // The block ends at the first empty line and never takes the page's last line.
    std::vector<std::string> links;
    for (std::size_t i = start; i + 1 < lines.size(); ++i) {
        if (thread.Terminated()) break;
        const std::string trimmed = Trim(lines[i]);
        if (trimmed.empty()) break;
        for (const std::string& match : rules.linkPattern.FindAll(Utf8ToShiftJis(trimmed))) {
            const std::size_t colon = match.find(':');
            if (colon == std::string::npos) continue;
            const std::size_t quote = match.find('"', colon);
            if (quote == std::string::npos) continue;
            // Whatever scheme the page gave, the link is fetched over https.
            links.push_back("https" + match.substr(colon, quote - colon));
        }
    }
    if (links.empty() || thread.Terminated()) return;

    for (const std::string& link : links) {
        pages.HandOver(rules.extract, CutAtQuery(link));
        if (thread.Terminated()) break;
    }
}

// Clinic listings: one link per "clinic__name" line, until the reported count.
void HandOverClinicLines(HarvestWorker& thread, const ListingRules& rules, const LineList& lines,
                         ResultPages& pages) {
    const RunState& state = thread.State();
    for (std::string_view line : lines) {
        const std::string trimmed = Trim(line);
        if (HasMarker(trimmed, "clinic__name")) {
            if (auto match = rules.linkPattern.FindFirst(Utf8ToShiftJis(trimmed))) {
                const std::size_t slash = match->find('/');
                const std::size_t quote =
                    slash == std::string::npos ? slash : match->find('"', slash);
                if (quote != std::string::npos) {
                    const std::string path = CutAtQuery(match->substr(slash, quote - slash));
                    pages.HandOver(rules.extract, thread.Sites().ClinicSiteBase + Trim(path));
                }
            }
        }
        if (state.DoneCount >= state.ResultCount || thread.Terminated()) break;
    }
}

void HarvestListing(HarvestWorker& thread, Harvester harvester) {
    const ListingRules& rules = RulesFor(harvester);
    RunState& state = thread.State();
    BeginPair(thread);
    // Clinics are handed over up to the reported count, so their pages end there too.
    ResultPages pages(thread, ListingUrl(rules, thread, state.CategoryIndex, state.AreaIndex),
                      SiteBase(rules, thread), rules.onePerLine);
    LineList lines = pages.FetchFirst();

    pages.ReadCount(
        lines, [&](std::string_view trimmed) { return IsCountLine(rules, trimmed); },
        rules.countPattern);
    if (state.ResultCount < 1 || thread.Terminated()) {
        ShowStatus(thread);
        return;
    }
    // Further pages are read like the first, without their count line.
    do {
        if (rules.onePerLine)
            HandOverClinicLines(thread, rules, lines, pages);
        else
            HandOverLinkBlock(thread, rules, lines, pages);
    } while (pages.FetchNext(lines));
}

}  // namespace

void HarvestPair(HarvestWorker& thread) {
    if (thread.GetSelection().AreaMode > 0)
        HarvestNewListings(thread);
    else if (thread.State().CategoryIndex == 0)
        HarvestHairList(thread);
    else if (thread.State().CategoryIndex == 5)
        HarvestClinicList(thread);
    else
        HarvestSalonList(thread);
}

void HarvestHairList(HarvestWorker& thread) { HarvestListing(thread, hvHair); }
void HarvestSalonList(HarvestWorker& thread) { HarvestListing(thread, hvSalon); }
void HarvestClinicList(HarvestWorker& thread) { HarvestListing(thread, hvClinic); }

}  // namespace kel

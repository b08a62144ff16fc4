// The new-listings harvest: the portal's salon search for "NEWOPEN" in one
// region and category, each salon found handed to the category's extractor.
#include <algorithm>
#include <array>
#include <cstdint>
#include <unordered_set>

#include "common/text.h"
#include "extract/category.h"
#include "extract/extractors.h"
#include "harvest/listings/harvesters.h"
#include "harvest/listings/listing_steps.h"
#include "harvest/listings/result_pages.h"
#include "platform/ascii_case.h"

namespace kel {

namespace {

constexpr std::array<std::string_view, 9> ServiceAreaCodes = {
    "svcSD", "svcSE", "svcSA", "svcSH", "svcSC", "svcSB", "svcSF", "svcSI", "svcSG",
};

struct SearchUrlParts {
    std::string_view path;  // before the region letters
    std::string_view tail;  // after them
};

// By category; clinics (5) are not searched.
constexpr std::array<SearchUrlParts, 5> SearchUrls = {{
    {"/CSP/bt/salonSearch/search/?serviceAreaCd=",
     "&freeword=NEWOPEN&searchGender=ALL&sortType=popular&fromSearchCondition=true"
     "&searchConditionPanelOpenFlg=1"},
    {"/CSP/kr/salonSearch/search/?serviceAreaCd=",
     "&freeword=NEWOPEN&searchGender=ALL&genreCd=GR04&genreAlias=nail"},
    {"/CSP/kr/salonSearch/search/?serviceAreaCd=",
     "&freeword=NEWOPEN&searchGender=ALL&genreCd=GR05&genreAlias=nail"},
    {"/CSP/kr/salonSearch/search/?serviceAreaCd=",
     "&freeword=NEWOPEN&searchGender=ALL&genreAlias=relax"},
    {"/CSP/kr/salonSearch/search/?serviceAreaCd=",
     "&freeword=NEWOPEN&searchGender=ALL&genreAlias=esthe"},
}};

// Salon links in the order found, each once whatever its letter case. The
// links share one buffer and the set holds their indexes: each link costs one
// hash look-up, and a page of many thousand links little more than their text.
class UniqueLinks {
public:
    UniqueLinks() : seen_(0, Hash{this}, Equal{this}) {}
    UniqueLinks(const UniqueLinks&) = delete;
    UniqueLinks& operator=(const UniqueLinks&) = delete;

    void Add(std::string_view link) {
        starts_.push_back(text_.size());
        text_.append(link);
        if (!seen_.insert(starts_.size() - 1).second) {
            text_.resize(starts_.back());
            starts_.pop_back();
        }
    }
    std::size_t size() const { return starts_.size(); }
    std::string_view operator[](std::size_t i) const {
        const std::size_t end = i + 1 < starts_.size() ? starts_[i + 1] : text_.size();
        return std::string_view(text_).substr(starts_[i], end - starts_[i]);
    }

private:
    struct Hash {
        const UniqueLinks* links;
        std::size_t operator()(std::size_t i) const {
            std::uint64_t hash = 14695981039346656037ull;  // FNV-1a over the folded bytes
            for (char c : (*links)[i])
                hash = (hash ^ static_cast<unsigned char>(FoldAscii(c))) * 1099511628211ull;
            return static_cast<std::size_t>(hash);
        }
    };
    struct Equal {
        const UniqueLinks* links;
        bool operator()(std::size_t a, std::size_t b) const {
            return EqualsIgnoringAsciiCase((*links)[a], (*links)[b]);
        }
    };

    std::string text_;
    std::vector<std::size_t> starts_;
    std::unordered_set<std::size_t, Hash, Equal> seen_;
};

// `text` as an expression that matches exactly it. The site base is matched as
// written: unescaped, its dots would match any character, and the brackets of an
// IPv6 host would form a character class that never matches the base itself.
std::string LiteralPattern(std::string_view text) {
    std::string pattern;
    for (char c : text) {
        const bool plain =
            (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (!plain && static_cast<unsigned char>(c) < 0x80) pattern += '\\';
        pattern += c;
    }
    return pattern;
}

// Of `found` links, those the hand-off can still take before the reported count.
int DueUpToCount(PairContext& pair, std::size_t found) {
    const RunState& state = pair.State;
    const auto left = static_cast<std::size_t>(std::max(state.ResultCount - state.DoneCount, 0));
    return static_cast<int>(std::min(found, left));
}

bool StopsHandOff(PairContext& pair) {
    const RunState& state = pair.State;
    return state.DoneCount >= state.ResultCount || pair.StopRequested();
}

// Nail, eyelash, relaxation and esthetic results: the line after each salon
// heading holds its link.
void HandOverHeadings(PairContext& pair, const LineList& lines, ResultPages& pages) {
    FoundDetails(pair, DueUpToCount(pair, CountMarkedLines(lines, "slcHead\"")));
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string trimmed = Trim(lines[i]);
        if (StartsWith(trimmed, "<h3") && i + 1 < lines.size() && HasMarker(trimmed, "slcHead\"")) {
            // The link keeps the scheme the page gave it.
            const std::string next = Trim(lines[i + 1]);
            if (const auto href = HrefLink(Utf8ToShiftJis(next), next))
                pages.HandOverLink(ExtractSalon, *href, false);
        }
        if (StopsHandOff(pair)) break;
    }
}

// Hair results: the salon links inside the result block, each salon once.
void HandOverHairLinks(PairContext& pair, const LineList& lines, ResultPages& pages) {
    std::string gathered;
    bool gathering = false;
    for (std::string_view line : lines) {
        const std::string trimmed = Trim(line);
        if (!gathering && StartsWith(trimmed, "</sc") &&
            HasMarker(trimmed, "conditionPriceContainer"))
            gathering = true;
        if (gathering) {
            if (StartsWith(trimmed, "$(fu")) break;
            gathered += Utf8ToShiftJis(trimmed);
        }
        if (pair.StopRequested()) break;
    }

    const Pattern linkPattern(LiteralPattern(pair.Sites.MainSiteBase) +
                              "/slnH([-_.!~*'()a-zA-Z0-9;/?:@&=+$,%#]+)");
    UniqueLinks links;
    linkPattern.ForEach(gathered, [&](std::string match) {
        links.Add(
            CutAtQuery(RemoveAll(RemoveAll(RemoveAll(match, "blog/"), "coupon/"), "review/")));
        return !pair.StopRequested();
    });
    gathered = std::string();

    FoundDetails(pair, DueUpToCount(pair, links.size()));
    for (std::size_t i = 0; i < links.size() && !pair.StopRequested(); ++i) {
        // The links are ASCII: the pattern takes no other character.
        pages.HandOver(ExtractHairSalon, {std::string(links[i]), std::string(links[i])});
        if (StopsHandOff(pair)) break;
    }
}

}  // namespace

std::string ServiceAreaCode(int regionIndex) {
    if (regionIndex < 0 || regionIndex >= static_cast<int>(ServiceAreaCodes.size())) return {};
    return std::string(ServiceAreaCodes[regionIndex]);
}

void HarvestNewListings(PairContext& pair) {
    RunState& state = pair.State;
    BeginPair(pair);
    const std::string code = ServiceAreaCode(state.AreaIndex);
    const std::string letters = code.size() >= 5 ? code.substr(3, 2) : "";
    if (state.CategoryIndex < 0 || state.CategoryIndex >= static_cast<int>(SearchUrls.size())) {
        state.DetailsFound = 0;  // a search without clinics: nothing to count
        ShowStatus(pair);
        return;
    }
    const SearchUrlParts& parts = SearchUrls[state.CategoryIndex];
    // The hand-off stops at the reported count, so following the pages does too.
    ResultPages pages(
        pair, pair.Sites.MainSiteBase + std::string(parts.path) + letters + std::string(parts.tail),
        pair.Sites.MainSiteBase, true);
    LineList lines = pages.FetchFirst();

    static const Pattern countPattern(ResultCountPattern);
    pages.ReadCount(
        lines, [](std::string_view trimmed) { return HasMarker(trimmed, "numberOfResult"); },
        countPattern);
    if (state.ResultCount < 1 || pair.StopRequested()) {
        ShowStatus(pair);
        return;
    }
    do {
        if (CategoryAt(state.CategoryIndex) == Category::Hair)
            HandOverHairLinks(pair, lines, pages);
        else
            HandOverHeadings(pair, lines, pages);
    } while (pages.FetchNext(lines));
}

}  // namespace kel

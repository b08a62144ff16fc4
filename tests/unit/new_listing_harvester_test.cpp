// The new-listings search harvest: search URLs, region codes, the heading scan
// of the salon results and the link scan of the hair results.
// CTest labels: threads

#include <gtest/gtest.h>

#include "harvest/listings/harvesters.h"
#include "support/harvest_fakes.h"

namespace kel {
namespace {

using test::HarvestRig;

const std::string Main = test::MainBase;
// The region code follows directly after this prefix, and the rest of the query after the code.
// Bodies in the rig are looked up by the whole URL, so the parts have to match the harvester's
// query byte for byte, including the order of the parameters.
const std::string HairSearch = "/CSP/bt/salonSearch/search/?serviceAreaCd=";
const std::string HairTail =
    "&freeword=NEWOPEN&searchGender=ALL&sortType=popular&fromSearchCondition=true"
    "&searchConditionPanelOpenFlg=1";
const std::string SalonSearch = "/CSP/kr/salonSearch/search/?serviceAreaCd=";

// The region index selects a two-letter code, and the codes do not follow the index
// alphabetically: 0 is SD, 1 is SE, 2 is SA and 3 is SH. Categories 1 and 2 are told apart by
// genreCd, 3 and 4 send no genreCd, and hair uses another path and tail.
TEST(NewListingHarvest, SearchUrlsByCategoryAndRegion) {
    struct Case {
        int category, region;
        std::string url;
    };
    const Case cases[] = {
        {1, 0,
         Main + SalonSearch + "SD&freeword=NEWOPEN&searchGender=ALL&genreCd=GR04&genreAlias=nail"},
        {2, 3,
         Main + SalonSearch + "SH&freeword=NEWOPEN&searchGender=ALL&genreCd=GR05&genreAlias=nail"},
        {3, 1, Main + SalonSearch + "SE&freeword=NEWOPEN&searchGender=ALL&genreAlias=relax"},
        {4, 7, Main + SalonSearch + "SI&freeword=NEWOPEN&searchGender=ALL&genreAlias=esthe"},
        {0, 8, Main + HairSearch + "SG" + HairTail},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        HarvestRig rig;
        HarvestNewListings(rig.MakeForPair(c.category, c.region, AreaMode::NewListings));
        EXPECT_EQ(rig.Pages->FetchedUrls(PageKind::Listing), std::vector{c.url});
    }
}

// Hair links are gathered between the conditionPriceContainer line and the "$(function() {" line,
// so 999 before and 555 after are ignored. A link on the opening line itself counts. The count
// limits distinct salons, not links: 111, 222 and 333 fill the 3, and 444 is left.
TEST(NewListingHarvest, HairResultsHandOverEachSalonOnceUpToTheCount) {
    HarvestRig rig;
    PairContext& pair = rig.MakeForPair(0, 2, AreaMode::NewListings);
    const std::string salon = Main + "/slnH000111/";
    rig.Pages->Bodies[Main + HairSearch + "SA" + HairTail] =
        "<p><span class=\"numberOfResult\">3</span>件</p>\n"
        "<a href=\"" +
        Main +
        "/slnH000999/\">before the results: not gathered</a>\n"
        "</script><div id=\"conditionPriceContainer\"><a href=\"" +
        salon +
        "\">一</a>\n"
        "<a href=\"" +
        salon + "blog/\">ブログ</a><a href=\"" + salon +
        "coupon/\">クーポン</a>\n"
        "<a href=\"" +
        Main +
        "/SLNH000111/review/\">口コミ</a>\n"
        "<a href=\"" +
        Main +
        "/slnH000222/?pn=2\">二</a>\n"
        "<a href=\"" +
        Main +
        "/slnH000333/\">三</a>\n"
        "<a href=\"" +
        Main +
        "/slnH000444/\">四 (beyond the count)</a>\n"
        "$(function() {\n"
        "<a href=\"" +
        Main + "/slnH000555/\">after the results</a>\n";
    HarvestNewListings(pair);

    // The blog, coupon and review links shrink to the address of their salon and are dropped as
    // repeats, also when written in capitals. The spelling met first is the one requested, and
    // "?pn=2" is gone from the second salon.
    EXPECT_EQ(rig.Pages->FetchedUrls(PageKind::Detail),
              (std::vector<std::string>{salon, Main + "/slnH000222/", Main + "/slnH000333/"}));
    EXPECT_EQ(rig.Front.StatusEvents().back(), "0|関東エリア|3/3");
}

TEST(NewListingHarvest, HairLinksMustCarryTheSiteBaseExactly) {
    // Neither a dot of the base nor the brackets of an IPv6 host act as pattern syntax.
    struct Case {
        std::string base, page, expected;
    };
    // Read as a pattern, the dot in "main.test" would also match the "x" in "mainxtest", and
    // "[::1]" would stand for a single character. Either would change which links are found.
    const Case cases[] = {
        {"https://main.test", "https://main.test/slnH01/ https://mainxtest/slnH02/",
         "https://main.test/slnH01/"},
        {"https://[::1]:8443", "https://[::1]:8443/slnH03/", "https://[::1]:8443/slnH03/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.base);
        HarvestRig rig;
        rig.MainSite = c.base;
        PairContext& pair = rig.MakeForPair(0, 0, AreaMode::NewListings);
        // The reported count of 5 is higher than the number of links, so a wrongly matched second
        // link would be handed over and fail the check instead of being hidden by the limit.
        rig.Pages->Bodies[c.base + HairSearch + "SD" + HairTail] =
            "<p><span class=\"numberOfResult\">5</span>件</p>\n"
            "</script><div id=\"conditionPriceContainer\">" +
            c.page + "\n$(function() {\n";
        HarvestNewListings(pair);
        EXPECT_EQ(rig.Pages->FetchedUrls(PageKind::Detail), std::vector{c.expected});
    }
}

// Each salon appears as three links that must fold into one, which makes 60000 links for 20000
// requests. The size also makes a slow search for repeats show up as a long test run.
TEST(NewListingHarvest, ManyHairLinksAreEachHandedOverOnceAndAStopEndsTheHandOver) {
    // Thousands of salons, each also linked through its blog page and in capitals.
    constexpr int Salons = 20000;
    std::string results;
    for (int n = 0; n < Salons; ++n) {
        const std::string salon = Main + "/slnH" + std::to_string(n) + "/";
        results += "<a href=\"" + salon + "\">s</a><a href=\"" + salon + "blog/\">b</a>\n";
        results += "<a href=\"" + Main + "/SLNH" + std::to_string(n) + "/\">S</a>\n";
    }
    // The count equals the number of salons, so it does not cut the list short: in the stopped
    // run, only the stop can end the hand-over early.
    const std::string page = "<p><span class=\"numberOfResult\">" + std::to_string(Salons) +
                             "</span>件</p>\n</script><div id=\"conditionPriceContainer\">\n" +
                             results + "$(function() {\n";
    for (const bool stop : {false, true}) {
        SCOPED_TRACE(stop ? "stopped" : "whole");
        HarvestRig rig;
        PairContext& pair = rig.MakeForPair(0, 0, AreaMode::NewListings);
        rig.Pages->Bodies[Main + HairSearch + "SD" + HairTail] = page;
        for (int n = 0; n < Salons; ++n)  // pages that answer: no run gives up on them
            rig.Pages->Bodies[Main + "/slnH" + std::to_string(n) + "/"] = test::NamedHairSalonPage;
        rig.Pages->OnFetch = [&](const std::string& url, PageKind) {
            // slnH2 is the third salon, since numbering starts at 0. Its extraction still
            // finishes, so three detail requests are expected.
            if (stop && url == Main + "/slnH2/") rig.Worker->RequestStop();
        };
        HarvestNewListings(pair);
        const std::vector<std::string> details = rig.Pages->FetchedUrls(PageKind::Detail);
        // An assertion, because the next line calls back() and subtracts 1 from the size, and
        // neither works on an empty list.
        ASSERT_EQ(details.size(), stop ? 3u : static_cast<std::size_t>(Salons));
        // Salons are handed over in page order, so the last one has the index size minus 1: slnH2
        // after a stop, slnH19999 for the whole run.
        EXPECT_EQ(details.back(), Main + "/slnH" + std::to_string(details.size() - 1) + "/");
    }
}

// For salons a heading line only announces a link, which is read from the line below it. Unlike
// the hair search, repeats are kept and http stays http, though the query is still cut. The
// relative link is passed over without using up the count, so A, A again and B make 3, and C is
// not requested.
TEST(NewListingHarvest, SalonHeadingsTakeTheNextLinesLinkAsGiven) {
    HarvestRig rig;
    PairContext& pair = rig.MakeForPair(1, 5, AreaMode::NewListings);
    rig.Pages->Bodies[Main + SalonSearch +
                      "SB&freeword=NEWOPEN&searchGender=ALL&genreCd=GR04&genreAlias=nail"] =
        "<p><span class=\"numberOfResult\">3</span>件</p>\n"
        "<h3 class=\"slcHead\">\n"
        "<a href=\"http://main.test/kr/slnA/?cid=1\">A</a>\n"
        "<h3 class=\"slcHead\">\n"
        "<a href=\"/kr/relative/\">相対リンク</a>\n"
        "<h3 class=\"slcHead\">\n"
        "<a href=\"http://main.test/kr/slnA/?cid=1\">A again</a>\n"
        "<h3 class=\"slcHead\">\n"
        "<a href=\"https://main.test/kr/slnB/\">B</a>\n"
        "<h3 class=\"slcHead\">\n"
        "<a href=\"https://main.test/kr/slnC/\">beyond the count</a>\n";
    HarvestNewListings(pair);

    EXPECT_EQ(rig.Pages->FetchedUrls(PageKind::Detail),
              (std::vector<std::string>{"http://main.test/kr/slnA/", "http://main.test/kr/slnA/",
                                        "https://main.test/kr/slnB/"}));
    EXPECT_EQ(rig.Front.StatusEvents().back(), "1|関西エリア|3/3");
}

// The heading has no line after it, so there is nowhere to read a link from, and the link on the
// heading line itself is not used. Although the count is 1, no status is sent.
TEST(NewListingHarvest, HeadingOnTheLastLineIsNotUsed) {
    HarvestRig rig;
    PairContext& pair = rig.MakeForPair(4, 0, AreaMode::NewListings);
    rig.Pages
        ->Bodies[Main + SalonSearch + "SD&freeword=NEWOPEN&searchGender=ALL&genreAlias=esthe"] =
        "<p><span class=\"numberOfResult\">1</span>件</p>\n"
        "<h3 class=\"slcHead\"><a href=\"https://main.test/kr/slnZ/\">Z</a></h3>\n";
    HarvestNewListings(pair);
    EXPECT_TRUE(rig.Pages->FetchedUrls(PageKind::Detail).empty());
    EXPECT_TRUE(rig.Front.StatusEvents().empty());
}

}  // namespace
}  // namespace kel

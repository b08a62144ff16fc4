// Following a pair's result pages with the every-page option: the link forms,
// each way the following ends, and one hand-over per salon and pair.
#include "harvest/listings/result_pages.h"

#include <gtest/gtest.h>

#include <map>

#include "harvest/listings/harvesters.h"
#include "support/harvest_fakes.h"

namespace kel {
namespace {

using test::HarvestRig;

const std::string Main = test::MainBase;
const std::string Clinic = test::ClinicBase;
// The prefecture is passed to the rig as an index from zero, so index 12 belongs to the pre13
// pages.
const std::string Nail = Main + "/g-nail/pre13/";

// A nail listing page reporting `count` salons, with the salons' links in its
// block and `after` below the block (`head` in its head).
std::string NailPage(int count, const std::vector<std::string>& salons, const std::string& after,
                     const std::string& head = "") {
    std::string page = "<html><head>" + head + "</head>\n<option><span class=\"numberOfResult\">" +
                       std::to_string(count) + "</span>件</option>\n";
    for (const std::string& salon : salons)
        page += "<h3 class=\"slcHead\"><a href=\"" + Main + "/kr/" + salon + "/\">" + salon +
                "</a></h3>\n";
    return page + "\n" + after + "\n</html>\n";
}

// Gives the detail URLs expected for these slugs, in the same form as the links NailPage writes,
// so the two have to change together.
std::vector<std::string> Salons(const std::vector<std::string>& slugs) {
    std::vector<std::string> urls;
    for (const std::string& slug : slugs) urls.push_back(Main + "/kr/" + slug + "/");
    return urls;
}

// These links carry no rel attribute, so only the text 次へ marks them as leading on. The href is
// relative and resolves against the page it stands on, which lets the nail and hair tests share
// it.
const std::string Next2 = R"(<div class="pager"><a href="PN2.html">次へ</a></div>)";
const std::string Next3 = R"(<div class="pager"><a href="PN3.html">次へ</a></div>)";

TEST(ResultPages, NailListingLinkFormsAndEndsOfFollowing) {
    struct Case {
        const char* name;
        std::map<std::string, std::string> pages;
        std::vector<std::string> listings;  // fetched, in order
        std::vector<std::string> salons;    // handed over, in order
        bool allPages = true;
        int maxPages = Selection::DefaultMaxPages;
    };
    const std::map<std::string, std::string> threePages = {
        {Nail, NailPage(40, {"A", "B"}, "",
                        R"(<link rel="next" href="https://main.test/g-nail/pre13/PN2.html">)")},
        {Nail + "PN2.html", NailPage(40, {"C"}, Next3)},
        {Nail + "PN3.html", NailPage(40, {"D"}, "<a href=\"PN2.html\">前へ</a>")},
    };
    const Case cases[] = {
        {"rel=next, then an anchor's text, then no link",
         threePages,
         {Nail, Nail + "PN2.html", Nail + "PN3.html"},
         Salons({"A", "B", "C", "D"})},
        {"without the option only the first page", threePages, {Nail}, Salons({"A", "B"}), false},
        {"the page cap", threePages, {Nail, Nail + "PN2.html"}, Salons({"A", "B", "C"}), true, 2},
        {"a cap of one page", threePages, {Nail}, Salons({"A", "B"}), true, 1},
        {"a link back to the first page, over http",
         {{Nail, NailPage(40, {"A"}, Next2)},
          {Nail + "PN2.html",
           NailPage(40, {"B"}, R"(<a rel="next" href="http://main.test/g-nail/pre13/">1</a>)")}},
         {Nail, Nail + "PN2.html"},
         Salons({"A", "B"})},
        {"a link to another site",
         {{Nail,
           NailPage(40, {"A"}, R"(<a href="https://other.test/g-nail/pre13/PN2.html">次へ</a>)")}},
         {Nail},
         Salons({"A"})},
        {"a root-relative link with entities, its query kept",
         {{Nail, NailPage(40, {"A"}, R"(<a href="/g-nail/pre13/?pn=2&amp;sort=1">次のページ</a>)")},
          {Nail + "?pn=2&sort=1", NailPage(40, {"B"}, "")}},
         {Nail, Nail + "?pn=2&sort=1"},
         Salons({"A", "B"})},
        {"a next page that cannot be read",
         {{Nail, NailPage(40, {"A"}, Next2)}},
         {Nail, Nail + "PN2.html"},
         Salons({"A"})},
        {"a salon on two pages, and twice on one, is handed over once",
         {{Nail, NailPage(40, {"A", "B", "A"}, Next2)},
          {Nail + "PN2.html", NailPage(40, {"B", "C"}, "")}},
         {Nail, Nail + "PN2.html"},
         Salons({"A", "B", "C"})},
        {"without the option a salon twice on one page is handed over twice",
         {{Nail, NailPage(40, {"A", "A"}, Next2)}},
         {Nail},
         Salons({"A", "A"}),
         false},
        {"no count: nothing handed over, nothing followed",
         {{Nail, "<html>\n" + Next2 + "\n</html>\n"}},
         {Nail},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HarvestRig rig;
        rig.AllPages = c.allPages;
        rig.MaxPages = c.maxPages;
        PairContext& pair = rig.MakeForPair(1, 12);
        for (const auto& [url, body] : c.pages) rig.Pages->Bodies[url] = body;
        HarvestSalonList(pair);
        EXPECT_EQ(rig.Pages->FetchedUrls(PageKind::Listing), c.listings);
        EXPECT_EQ(rig.Pages->FetchedUrls(PageKind::Detail), c.salons);
        EXPECT_EQ(rig.State.DoneCount, static_cast<int>(c.salons.size()));
    }
}

TEST(ResultPages, StatusCarriesThePageNumberAndKeepsTheFirstCount) {
    HarvestRig rig;
    rig.AllPages = true;
    PairContext& pair = rig.MakeForPair(0, 12);
    const auto hair = [](int count, const std::string& salon, const std::string& after) {
        return "<p><span class=\"numberOfResult\">" + std::to_string(count) + "</span>件</p>\n" +
               "<h3 class=\"slnName\"><a href=\"https://main.test/" + salon + "/\">x</a></h3>\n\n" +
               after + "\n</html>\n";
    };
    rig.Pages->Bodies[Main + "/pre13/"] = hair(2, "slnH01", Next2);
    // The second page's own count line is not read.
    rig.Pages->Bodies[Main + "/pre13/PN2.html"] = hair(99, "slnH02", "");
    HarvestHairList(pair);
    EXPECT_EQ(rig.Front.StatusEvents(),
              (std::vector<std::string>{"0|東京都|1/2 p1", "0|東京都|2/2 p2"}));

    // Without the option the status line keeps its form.
    HarvestRig plain;
    PairContext& one = plain.MakeForPair(0, 12);
    plain.Pages->Bodies = rig.Pages->Bodies;
    HarvestHairList(one);
    EXPECT_EQ(plain.Front.StatusEvents(), std::vector<std::string>{"0|東京都|1/2"});
}

TEST(ResultPages, ClinicsStopFollowingOnceTheCountIsReached) {
    const auto clinics = [](int count, const std::vector<int>& ids, const std::string& after) {
        std::string page = "<span class=\"c-search-result-heading__count\">" +
                           std::to_string(count) + "</span>件\n";
        for (int id : ids)
            page += "<div><p class=\"clinic__name\"><a href=\"/clinic/" + std::to_string(id) +
                    "/\">院</a></p></div>\n";
        return page + after + "\n</html>\n";
    };
    const std::string first = Clinic + "/prefecture13/";
    const std::string nextLink = R"(<a rel="next" href="?page=2">2</a>)";
    struct Case {
        int count;
        std::vector<std::string> listings;
        int handed;
    };
    const Case cases[] = {
        {2, {first}, 2},                     // reached on page 1: page 2 never fetched
        {3, {first, first + "?page=2"}, 3},  // reached on page 2 part-way
        {9, {first, first + "?page=2"}, 4},  // page 2 has no next link
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        HarvestRig rig;
        rig.AllPages = true;
        PairContext& pair = rig.MakeForPair(5, 12);
        rig.Pages->Bodies[first] = clinics(c.count, {1, 2}, nextLink);
        rig.Pages->Bodies[first + "?page=2"] = clinics(c.count, {3, 4}, "");
        HarvestClinicList(pair);
        EXPECT_EQ(rig.Pages->FetchedUrls(PageKind::Listing), c.listings);
        EXPECT_EQ(rig.State.DoneCount, c.handed);
    }
}

TEST(ResultPages, StopRequestEndsTheFollowing) {
    HarvestRig rig;
    rig.AllPages = true;
    PairContext& pair = rig.MakeForPair(1, 12);
    rig.Pages->Bodies[Nail] = NailPage(40, {"A"}, Next2);
    rig.Pages->Bodies[Nail + "PN2.html"] = NailPage(40, {"B", "C"}, Next3);
    rig.Pages->Bodies[Nail + "PN3.html"] = NailPage(40, {"D"}, "");
    rig.Pages->OnFetch = [&](const std::string& url, PageKind) {
        if (url == Main + "/kr/B/") rig.Worker->RequestStop();
    };
    HarvestSalonList(pair);
    EXPECT_EQ(rig.Pages->FetchedUrls(PageKind::Listing), (std::vector{Nail, Nail + "PN2.html"}));
    EXPECT_EQ(rig.Pages->FetchedUrls(PageKind::Detail), Salons({"A", "B"}));
}

TEST(ResultPages, SearchesFollowTheirResultPagesUpToTheCount) {
    const std::string search = Main +
                               "/CSP/kr/salonSearch/search/?serviceAreaCd=SA"
                               "&freeword=NEWOPEN&searchGender=ALL&genreCd=GR04&genreAlias=nail";
    const auto headings = [](const std::vector<std::string>& salons, const std::string& after) {
        std::string page = "<p><span class=\"numberOfResult\">3</span>件</p>\n";
        for (const std::string& salon : salons)
            page += "<h3 class=\"slcHead\">\n<a href=\"https://main.test/kr/" + salon +
                    "/?cid=new\">x</a>\n</h3>\n";
        return page + after + "\n</html>\n";
    };
    HarvestRig rig;
    rig.AllPages = true;
    PairContext& nail = rig.MakeForPair(1, 2, AreaMode::NewListings);
    rig.Pages->Bodies[search] =
        headings({"A", "B"}, R"(<a href="/CSP/kr/salonSearch/search/?pn=2&amp;x=1">次へ</a>)");
    rig.Pages->Bodies[Main + "/CSP/kr/salonSearch/search/?pn=2&x=1"] =
        headings({"B", "C", "D"}, R"(<a href="?pn=3">次へ</a>)");
    HarvestNewListings(nail);
    // B is handed over once; the count (3) ends both the hand-off and the paging.
    EXPECT_EQ(rig.Pages->FetchedUrls(PageKind::Detail), Salons({"A", "B", "C"}));
    EXPECT_EQ(rig.Pages->FetchedUrls(PageKind::Listing).size(), 2u);

    // Hair results: a salon linked from two pages is handed over once.
    const std::string hairSearch = Main +
                                   "/CSP/bt/salonSearch/search/?serviceAreaCd=SA"
                                   "&freeword=NEWOPEN&searchGender=ALL&sortType=popular"
                                   "&fromSearchCondition=true&searchConditionPanelOpenFlg=1";
    const auto results = [](const std::vector<std::string>& salons, const std::string& after) {
        std::string page =
            "<p><span class=\"numberOfResult\">5</span>件</p>\n"
            "</script><div id=\"conditionPriceContainer\">\n";
        for (const std::string& salon : salons)
            page += "<a href=\"https://main.test/" + salon + "/\">x</a>\n";
        return page + "<script>\n$(function() {});\n</script>\n" + after + "\n</html>\n";
    };
    HarvestRig hairRig;
    hairRig.AllPages = true;
    PairContext& hair = hairRig.MakeForPair(0, 2, AreaMode::NewListings);
    hairRig.Pages->Bodies[hairSearch] =
        results({"slnH01", "slnH02"}, "<link rel=next href=\"?p=2\">");
    hairRig.Pages->Bodies[Main + "/CSP/bt/salonSearch/search/?p=2"] =
        results({"slnH02", "slnH03"}, "");
    HarvestNewListings(hair);
    EXPECT_EQ(hairRig.Pages->FetchedUrls(PageKind::Detail),
              (std::vector<std::string>{Main + "/slnH01/", Main + "/slnH02/", Main + "/slnH03/"}));
}

}  // namespace
}  // namespace kel

// Which salon links of a listing or search page are followed: only http and
// https links to the main or the clinic site (host and port); any other is
// never requested, and is counted and written to the failure report.
// CTest labels: threads

#include <gtest/gtest.h>

#include "platform/line_list.h"
#include "support/harvest_fakes.h"
#include "support/sample_portal.h"

namespace kel {
namespace {

using test::HarvestRig;
using test::MakeSelection;

const std::string Main = test::MainBase;
const std::string NailListing = Main + "/g-nail/pre13/";
const std::string NailSearch = Main +
                               "/CSP/kr/salonSearch/search/?serviceAreaCd=SA&freeword=NEWOPEN"
                               "&searchGender=ALL&genreCd=GR04&genreAlias=nail";

// The nail listing of 東京都, or the nail search of 関東, with one salon link.
std::string PageWithLink(bool search, const std::string& href) {
    if (search)
        return "<p><span class=\"numberOfResult\">1</span>件</p>\n<h3 class=\"slcHead\">\n<a "
               "href=\"" +
               href + "\">サロン</a>\n</h3>\n</html>\n";
    return "<option><span class=\"numberOfResult\">1</span>件</option>\n"
           "<h3 class=\"slcHead\"><a href=\"" +
           href + "\">サロン</a></h3>\n</div>\n";
}

TEST(SalonLinks, OnlyLinksToThePortalAreRequestedAndTheRestAreReported) {
    struct Case {
        const char* name;
        std::string href;
        std::string listingFetch;  // requested from the listing ("": nothing)
        std::string searchFetch;   // requested from the search ("": nothing)
        bool reported;
    };
    const Case cases[] = {
        {"another host", "https://other.test/kr/slnH1/", "", "", true},
        {"another port", "https://main.test:8443/kr/slnH1/", "", "", true},
        {"javascript:", "javascript:void(0)", "", "", true},
        {"mailto:", "mailto:info@main.test", "", "", true},
        {"protocol-relative to another host", "//other.test/kr/slnH1/", "", "", true},
        {"a look-alike host", "https://main.test.other.test/kr/slnH1/", "", "", true},
        // A listing fetches the portal's links over https; a search keeps their scheme.
        {"http to the portal's own host", "http://main.test/kr/slnH1/?cid=1", Main + "/kr/slnH1/",
         "http://main.test/kr/slnH1/", false},
        {"protocol-relative to the portal", "//main.test/kr/slnH1/", Main + "/kr/slnH1/",
         Main + "/kr/slnH1/", false},
        {"the clinic site", "https://clinic.test/kr/slnH1/", "https://clinic.test/kr/slnH1/",
         "https://clinic.test/kr/slnH1/", false},
        // A link that names no scheme nor host was never a salon link: the count
        // promised one, so the pair says its salon links were not found.
        {"a path on the page's site", "/kr/slnH1/", "", "", false},
    };
    for (const bool search : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(search ? "search: " : "listing: ") + c.name);
            HarvestRig rig;
            rig.Pages->Bodies[search ? NailSearch : NailListing] = PageWithLink(search, c.href);
            const std::string& fetch = search ? c.searchFetch : c.listingFetch;
            if (!fetch.empty()) rig.Pages->Bodies[fetch] = test::NamedSalonPage;
            rig.Run(MakeSelection({1}, {search ? 2 : 12},
                                  search ? AreaMode::NewListings : AreaMode::AllStores));

            EXPECT_EQ(rig.Pages->FetchedUrls(PageKind::Detail),
                      fetch.empty() ? std::vector<std::string>{} : std::vector{fetch});
            EXPECT_EQ(rig.Front.Result().Counts.ForeignLinks, c.reported ? 1 : 0);
            const bool noLink = c.href.starts_with("/") && !c.href.starts_with("//");
            EXPECT_EQ(rig.Front.Result().Counts.FailedPages, noLink ? 1 : 0);
            const std::vector<std::string> report =
                SplitLines(ReadFile(rig.OutputPath() + ".failed.tsv").value_or(""));
            if (noLink) {
                ASSERT_EQ(report.size(), 2u);
                EXPECT_TRUE(report[1].ends_with("\t店舗へのリンクが見つかりませんでした\t1"))
                    << report[1];
            } else if (c.reported) {
                ASSERT_EQ(report.size(), 2u);
                EXPECT_TRUE(report[1].ends_with(
                    std::string(search ? "\tネイルサロン\t関東エリア" : "\tネイルサロン\t東京都") +
                    "\t詳細\t" + c.href + "\t対象外のリンク\t0"))
                    << report[1];
                EXPECT_EQ(rig.Front.Result().Counts.ReportPath, rig.OutputPath() + ".failed.tsv");
            } else {
                EXPECT_TRUE(report.empty());
            }
        }
    }
}

TEST(SalonLinks, AForeignLinkNeitherEndsTheListingNorCountsAsHandedOver) {
    HarvestRig rig;
    rig.Pages->Bodies[NailListing] =
        "<option><span class=\"numberOfResult\">2</span>件</option>\n"
        "<h3 class=\"slcHead\"><a href=\"javascript:void(0)\">広告</a></h3>"
        "<h3 class=\"slcHead\"><a href=\"" +
        Main + "/kr/slnH1/\">一</a></h3>\n<h3 class=\"slcHead\"><a href=\"" + Main +
        "/kr/slnH2/\">二</a></h3>\n</div>\n";
    for (const char* salon : {"/kr/slnH1/", "/kr/slnH2/"})
        rig.Pages->Bodies[Main + salon] = test::NamedSalonPage;
    rig.Run(MakeSelection({1}, {12}));
    EXPECT_EQ(rig.Pages->FetchedUrls(PageKind::Detail),
              (std::vector<std::string>{Main + "/kr/slnH1/", Main + "/kr/slnH2/"}));
    EXPECT_EQ(rig.Front.StatusEvents(), (std::vector<std::string>{"1|東京都|1/2", "1|東京都|2/2"}));
    EXPECT_EQ(rig.Front.Result().Found, HarvestState::RecordWritten);
    EXPECT_EQ(rig.OutputLines().size(), 3u);
}

}  // namespace
}  // namespace kel

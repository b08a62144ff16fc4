// Resolving a page's links against its own URL, and keeping to one site.
#include "common/url.h"

#include <gtest/gtest.h>

namespace kel {
namespace {

TEST(ResolveUrl, EveryReferenceFormAgainstThePageUrl) {
    // The query and the fragment are there to show which references keep them: an empty one or
    // "#bottom" keeps ?sort=1, a path drops it, and #top never survives.
    const std::string page = "https://main.test/g-nail/pre13/PN2.html?sort=1#top";
    // The page's folder is /g-nail/pre13/, two levels deep, so the third and fourth ".." of
    // ../../../../up/ have nothing to remove and are dropped. A ".." inside a query is left as it
    // is.
    const std::pair<const char*, const char*> cases[] = {
        {"https://main.test/g-nail/pre13/PN3.html", "https://main.test/g-nail/pre13/PN3.html"},
        {"HTTP://Main.test/x/", "http://Main.test/x/"},
        {"//main.test/pre13/PN3.html", "https://main.test/pre13/PN3.html"},
        {"/g-nail/pre13/PN3.html", "https://main.test/g-nail/pre13/PN3.html"},
        {"PN3.html", "https://main.test/g-nail/pre13/PN3.html"},
        {"./PN3.html", "https://main.test/g-nail/pre13/PN3.html"},
        {"../pre14/", "https://main.test/g-nail/pre14/"},
        {"../../../../up/", "https://main.test/up/"},
        {"sub/..", "https://main.test/g-nail/pre13/"},
        {"?sort=1&pn=3", "https://main.test/g-nail/pre13/PN2.html?sort=1&pn=3"},
        {"  PN3.html#list \n", "https://main.test/g-nail/pre13/PN3.html"},
        {"", "https://main.test/g-nail/pre13/PN2.html?sort=1"},
        {"#bottom", "https://main.test/g-nail/pre13/PN2.html?sort=1"},
        {"PN3.html?a=../b", "https://main.test/g-nail/pre13/PN3.html?a=../b"},
    };
    for (const auto& [reference, expected] : cases)
        EXPECT_EQ(ResolveUrl(page, reference), std::optional<std::string>(expected)) << reference;
    // A page at the site's root without a path.
    EXPECT_EQ(ResolveUrl("https://main.test", "p2/"), "https://main.test/p2/");
    // With no path to keep, a query reference gets the root "/" before it.
    EXPECT_EQ(ResolveUrl("https://main.test?x=1", "?x=2"), "https://main.test/?x=2");
}

// The first three fail by the reference's scheme, the last by the base's, though p2.html is a
// plain relative path.
TEST(ResolveUrl, OtherSchemesAndBadBasesGiveNothing) {
    for (const char* reference : {"javascript:next()", "mailto:a@b.test", "ftp://main.test/p2/"})
        EXPECT_EQ(ResolveUrl("https://main.test/pre13/", reference), std::nullopt) << reference;
    EXPECT_EQ(ResolveUrl("file:///tmp/page.html", "p2.html"), std::nullopt);
}

// The host is compared whole and without regard to case, so main.test.other.test is another site;
// a port or user name the site lacks also gives nothing. An accepted http URL comes back as https
// with the rest unchanged.
TEST(OnSiteAsHttps, KeepsToTheHostAndPortOfTheSite) {
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"https://main.test/pre13/PN2.html", "https://main.test/pre13/PN2.html"},
        {"http://main.test/pre13/?a=1", "https://main.test/pre13/?a=1"},
        {"https://MAIN.test/p", "https://MAIN.test/p"},
        {"https://main.test", "https://main.test"},
        {"https://other.test/pre13/", std::nullopt},
        {"https://main.test.other.test/", std::nullopt},
        {"https://main.test:8443/pre13/", std::nullopt},
        {"https://user@main.test/pre13/", std::nullopt},
    };
    for (const auto& [url, expected] : cases)
        EXPECT_EQ(OnSiteAsHttps(url, "https://main.test"), expected) << url;
    EXPECT_EQ(OnSiteAsHttps("http://127.0.0.1:4000/p2/", "https://127.0.0.1:4000"),
              "https://127.0.0.1:4000/p2/");
    // Same host, but port 4001 is not 4000.
    EXPECT_EQ(OnSiteAsHttps("https://127.0.0.1:4001/p2/", "https://127.0.0.1:4000"), std::nullopt);
}

}  // namespace
}  // namespace kel

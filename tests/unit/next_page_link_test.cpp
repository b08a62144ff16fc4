// Finding a result page's next-page link: rel="next" first, then the anchor text.
#include "harvest/next_page_link.h"

#include <gtest/gtest.h>

namespace kel {
namespace {

LineList Lines(const std::string& page) { return LineList(page); }

TEST(FindNextPageLink, LinkFormsInOrderOfPreference) {
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {R"(<link rel="next" href="/pre13/PN2.html">)", "/pre13/PN2.html"},
        {R"(<LINK HREF='PN2.html' REL="prev next"/>)", "PN2.html"},
        {R"(<a class="pager" rel=next href=PN2.html>2</a>)", "PN2.html"},
        // rel="next" wins over an earlier anchor text.
        {R"(<a href="/a/">次へ</a><link rel="next" href="/b/">)", "/b/"},
        {R"(<a href="/a/"><span class="ico"></span> 次へ &gt;</a>)", "/a/"},
        {R"(<a href="/a/">&nbsp;次の20件</a>)", "/a/"},
        {"<a href=\"/a/\">\n  次へ\n</a>", "/a/"},  // the text on the lines after the tag
        {R"(<a href="/prev/">前へ</a> <a href="/next/">次へ</a>)", "/next/"},
        // Entities of the href are decoded.
        {R"(<a href="?pn=2&amp;sort=1&#38;x=&#x3D;">次へ</a>)", "?pn=2&sort=1&x=="},
        {R"(<a href="?a=&unknown;">次へ</a>)", "?a=&unknown;"},
        // A ">" inside a quoted value does not end the tag.
        {R"(<a title="a > b" rel="next" href="/p2/">2</a>)", "/p2/"},
        // Neither: nothing.
        {R"(<a href="/a/">前へ</a><a href="/b/">一覧へ 次へ</a>)", std::nullopt},
        {R"(<link rel="nextpage" href="/a/"><link rel="prev" href="/b/">)", std::nullopt},
        {R"(<a rel="next">2</a><p>次へ</p>)", std::nullopt},
        {R"(<abbr rel="next" href="/x/">次へ</abbr>)", std::nullopt},
        {R"(<a href="/a/">次</a>へ)", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [page, expected] : cases)
        EXPECT_EQ(FindNextPageLink(Lines(page)), expected) << page;
}

TEST(FindNextPageLink, UnclosedTagsAndAnchorsEndTheScanQuietly) {
    EXPECT_EQ(FindNextPageLink(Lines(R"(<a href="/a/)")), std::nullopt);
    EXPECT_EQ(FindNextPageLink(Lines(R"(<a href="/a/">次へ)")), "/a/");
    // Many anchors without an end, then one with the words: still found.
    std::string page;
    for (int i = 0; i < 5000; ++i) page += "<a href=\"/x/\">x";
    page += "<a href=\"/next/\">次へ</a>";
    EXPECT_EQ(FindNextPageLink(Lines(page)), "/next/");
}

}  // namespace
}  // namespace kel

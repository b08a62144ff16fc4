// Finding a result page's next-page link: rel="next" first, then the anchor text.
#include "harvest/listings/next_page_link.h"

#include <gtest/gtest.h>

namespace kel {
namespace {

const std::atomic<bool> NoStop{false};

std::optional<std::string> Find(const std::string& page) {
    return FindNextPageLink(LineList(page), NoStop);
}

TEST(FindNextPageLink, LinkFormsInOrderOfPreference) {
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {R"(<link rel="next" href="/pre13/PN2.html">)", "/pre13/PN2.html"},
        {R"(<LINK HREF='PN2.html' REL="prev next"/>)", "PN2.html"},
        {R"(<a class="pager" rel=next href=PN2.html>2</a>)", "PN2.html"},
        // rel="next" wins over an earlier anchor text.
        {R"(<a href="/a/">次へ</a><link rel="next" href="/b/">)", "/b/"},
        {R"(<a href="/a/"><span class="ico"></span> 次へ &gt;</a>)", "/a/"},
        {R"(<a href="/a/">&nbsp;次の20件</a>)", "/a/"},
        {"<a href=\"/a/\">\n  次へ\n</a>", "/a/"},          // the text on the lines after the tag
        {"<a\r\nhref=\"/a/\"\nrel=\"next\">2</a>", "/a/"},  // a tag over several lines
        // A new anchor ends the one before it, as in a browser.
        {R"(<a href="/a/"><a href="/b/">次へ</a>)", "/b/"},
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
    for (const auto& [page, expected] : cases) EXPECT_EQ(Find(page), expected) << page;
}

TEST(FindNextPageLink, UnclosedTagsAndAnchorsEndTheScanQuietly) {
    EXPECT_EQ(Find(R"(<a href="/a/)"), std::nullopt);
    EXPECT_EQ(Find(R"(<a href="/a/">次へ)"), "/a/");
    // Many anchors without an end, then one with the words: still found.
    std::string page;
    for (int i = 0; i < 5000; ++i) page += "<a href=\"/x/\">x";
    page += "<a href=\"/next/\">次へ</a>";
    EXPECT_EQ(Find(page), "/next/");
}

TEST(FindNextPageLink, LongPagesAreReadByteForByte) {
    // Pages far longer than the stretch the scan holds at a time, of anchors
    // whose text is "x次へ": losing or repeating one byte anywhere (the "x" at
    // the point where the scan moves on) would find one of them. Every shift of
    // the anchors against that point is tried, on one long line and on many.
    for (const std::string unit : {R"(<a href="/n/">x次へ</a>)", "<a\nhref=\"/n/\">x次へ</a>\n"}) {
        for (std::size_t shift = 0; shift <= unit.size(); ++shift) {
            std::string page(shift, ' ');
            while (page.size() < 300000) page += unit;
            page += R"(<a href="/b/">次へ</a>)";
            EXPECT_EQ(Find(page), "/b/") << shift;
        }
    }
}

TEST(FindNextPageLink, StopRequestEndsTheScanWithNothing) {
    const std::atomic<bool> stop{true};
    EXPECT_EQ(FindNextPageLink(LineList(R"(<link rel="next" href="/a/">)"), stop), std::nullopt);
}

}  // namespace
}  // namespace kel

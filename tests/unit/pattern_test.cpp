#include "common/pattern.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/text.h"

namespace kel {
namespace {

using Matches = std::vector<std::string>;

TEST(Pattern, MatchesWithoutRegardToCaseAndGivesTheWholeMatch) {
    struct Case {
        const char* pattern;
        std::string text;
        std::optional<std::string> first;
    };
    const Case cases[] = {
        {"<A HREF=\"([^\"]*)\"", "<p><a href=\"/slnH001/\">x</a>", "<a href=\"/slnH001/\""},
        {"<td>(.*?)</td>", "<TD>a</TD><td>b</td>", "<TD>a</TD>"},  // lazy, whole match
        {"<td>(.*)</td>", "<td>a</td><td>b</td>", "<td>a</td><td>b</td>"},
        {"zip", "no such thing", std::nullopt},
        {"", "abc", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Pattern(c.pattern).FindFirst(c.text), c.first) << c.pattern;
}

TEST(Pattern, FindsEveryMatchInOrderWithoutOverlap) {
    const Pattern td("<td>.*?</td>");
    EXPECT_EQ(td.FindAll("<tr><td>1</td><td>2</td></tr><td>3</td>"),
              (Matches{"<td>1</td>", "<td>2</td>", "<td>3</td>"}));
    EXPECT_EQ(Pattern("aa").FindAll("aaaaa"), (Matches{"aa", "aa"}));
    EXPECT_TRUE(td.FindAll("").empty());
    // Empty matches do not stall the search.
    EXPECT_EQ(Pattern("x*").FindAll("axb"), (Matches{"", "x", "", ""}));
}

TEST(Pattern, MatchesJapaneseTextAndReturnsItsOwnBytes) {
    const Pattern address("住所.*?</td>");
    const std::string page = Utf8ToShiftJis("<th>住所</th><td>東京都港区１－２</td><td>x</td>");
    EXPECT_EQ(address.FindFirst(page), Utf8ToShiftJis("住所</th><td>東京都港区１－２</td>"));
    EXPECT_EQ(Pattern("[０-９]+").FindAll(Utf8ToShiftJis("ａ１２ｂ３")),
              (Matches{Utf8ToShiftJis("１２"), Utf8ToShiftJis("３")}));
    // Bytes that have no Unicode form, or share one with other bytes, come back as
    // they were in the text.
    EXPECT_EQ(Pattern("<b>.*</b>").FindFirst("<b>\x80\xED\x40</b>"), "<b>\x80\xED\x40</b>");
}

TEST(Pattern, NeverMatchesInsideADoubleByteCharacter) {
    // 0x83 0x61 and 0x83 0x7C are characters whose second bytes are 'a' and '|'.
    const std::string text =
        "\x83\x61\x83\x7C"
        "a|";
    EXPECT_EQ(Pattern("a").FindAll(text), (Matches{"a"}));
    EXPECT_EQ(Pattern("\\|").FindAll(text), (Matches{"|"}));
    EXPECT_EQ(Pattern("[a-z|]+").FindFirst(text), "a|");
    EXPECT_EQ(Pattern(".").FindFirst(text), "\x83\x61");
}

TEST(Pattern, SurvivesHostileInput) {
    // Catastrophic backtracking reaches the match limit and counts as no match.
    EXPECT_EQ(Pattern("(\\w+\\s?)+$").FindFirst(std::string(64, 'a') + "!"), std::nullopt);

    std::mt19937 random(7);
    std::string binary(1 << 20, '\0');
    for (char& c : binary) c = static_cast<char>(random());
    const Pattern tag("<[^>]*>");
    for (const std::string& match : tag.FindAll(binary)) {
        EXPECT_EQ(match.front(), '<');
        EXPECT_EQ(match.back(), '>');
    }
}

TEST(Pattern, RejectsABadExpression) { EXPECT_THROW(Pattern("(unclosed"), std::invalid_argument); }

}  // namespace
}  // namespace kel

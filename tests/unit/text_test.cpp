#include "common/text.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace kel {
namespace {

struct Case {
    std::string input;
    std::string expected;
};

TEST(Utf8ToShiftJis, ConvertsByTheCodePageAndItsBestFitMappings) {
    const Case cases[] = {
        {"abc", "abc"},
        {"\xE3\x81\x82", "\x82\xA0"},  // hiragana a
        {"\xEF\xBD\xB1", "\xB1"},      // half-width katakana a
        {"\xC2\xA5", "\x5C"},          // yen sign
        {"\xE3\x80\x9C", "\x81\x60"},  // wave dash
        {"\xEF\xBD\x9E", "\x81\x60"},  // full-width tilde
        {"\xE9\xAB\x99", "\xFB\xFC"},  // a variant kanji of the IBM extension
        {"caf\xC3\xA9", "cafe"},       // best fit: e with acute
        {"\xC3\x85\xC3\x9F", "As"},    // best fit: A with ring, sharp s
        {"\xC2\xAB", "\x81\xE1"},      // best fit: double angle quotation mark
        {"\xE3\x82\x94", "\x83\x94"},  // best fit: hiragana vu
        {"\xC2\x80", "\x80"},          // best fit: U+0080
        {"\xED\x95\x9C", "?"},         // a Korean syllable has no form
        {"\xE2\x82\xAC", "?"},         // neither has the euro sign
        {std::string("a\0b", 3), std::string("a\0b", 3)},
    };
    for (const Case& c : cases) EXPECT_EQ(Utf8ToShiftJis(c.input), c.expected) << c.input;
}

// The characters where Windows' own converter and glibc's disagree: the program's
// tables give every build glibc's answer, so the Windows build writes these bytes too.
TEST(Utf8ToShiftJis, GivesTheSameBytesWhereTheSystemsConvertersDiffer) {
    const Case cases[] = {
        {"\xC2\xA2", "\x81\x91"},      // U+00A2 cent sign
        {"\xC2\xA3", "\x81\x92"},      // U+00A3 pound sign
        {"\xC2\xA5", "\x5C"},          // U+00A5 yen sign
        {"\xC2\xAC", "\x81\xCA"},      // U+00AC not sign
        {"\xE2\x80\x94", "\x81\x5C"},  // U+2014 em dash
        {"\xE2\x80\x96", "\x81\x61"},  // U+2016 double vertical line
        {"\xE2\x80\xBE", "\x7E"},      // U+203E overline
        {"\xE2\x88\x92", "\x81\x7C"},  // U+2212 minus sign
        {"\xE3\x80\x9C", "\x81\x60"},  // U+301C wave dash
        {"\xC2\x80", "\x80"},          // U+0080, by best fit
    };
    for (const Case& c : cases) EXPECT_EQ(Utf8ToShiftJis(c.input), c.expected) << c.input;
    // Byte 0x80 alone is no character of the code page.
    EXPECT_EQ(ShiftJisToUtf8("a\x80"
                             "b"),
              "a?b");
}

TEST(Utf8ToShiftJis, KeepsTheRestOfTheTextAroundEmojiAndMalformedBytes) {
    const Case cases[] = {
        {"\xE5\xBA\x97\xF0\x9F\x98\x80\xE5\x90\x8D", "\x93\x58?\x96\xBC"},  // 店😀名
        {"a\xF0\x9F\x98\x80\xF0\x9F\x8C\xB8"
         "b",
         "a??b"},  // two emoji
        {"a\xFF"
         "b",
         "a?b"},  // not UTF-8 at all
        {"\x80"
         "a",
         "?a"},  // lone continuation
        {"\xE3\x81"
         "a",
         "??a"},             // cut short
        {"\xE3\x81", "??"},  // cut short at the end
        {"\xF0\x9F\x98"
         "a",
         "???a"},                      // cut-short emoji
        {"\xC0\xAF", "??"},            // overlong "/"
        {"\xE0\x80\xAF", "???"},       // overlong "/"
        {"\xED\xA0\x80", "???"},       // surrogate half
        {"\xF4\x90\x80\x80", "????"},  // beyond U+10FFFF
    };
    for (const Case& c : cases) EXPECT_EQ(Utf8ToShiftJis(c.input), c.expected) << c.input;
}

// CTest labels of Utf8ToShiftJisOnManyThreads: threads
// A suite of its own: the ThreadSanitizer build runs it (label "threads").
TEST(Utf8ToShiftJisOnManyThreads, GivesTheSameResultOnEveryThread) {
    const std::string utf8 = "\xE6\x9D\xB1\xE4\xBA\xAC\xE9\x83\xBD caf\xC3\xA9 \xE3\x80\x9C";
    const std::string expected = "\x93\x8C\x8B\x9E\x93\x73 cafe \x81\x60";
    std::vector<std::thread> threads;
    std::vector<std::string> results(8);
    for (std::size_t t = 0; t < results.size(); ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 200; ++i) results[t] = Utf8ToShiftJis(utf8);
        });
    }
    for (std::thread& t : threads) t.join();
    for (const std::string& r : results) EXPECT_EQ(r, expected);
}

TEST(ShiftJisToUtf8, DecodesCharactersAndMarksBytesThatFormNone) {
    const Case cases[] = {
        {"abc", "abc"},
        {"\x93\x8C\x8B\x9E", "\xE6\x9D\xB1\xE4\xBA\xAC"},  // 東京
        {"\xB1", "\xEF\xBD\xB1"},                          // half-width katakana a
        {"\x81\x60", "\xEF\xBD\x9E"},                      // the code page's tilde
        {"a\x81", "a?"},                                   // lead byte at the end
        {"\x81<b", "?<b"},                                 // lead byte before a non-trail byte
        {"\x85\x40"
         "a",
         "?a"},  // an unassigned double-byte code
    };
    for (const Case& c : cases) EXPECT_EQ(ShiftJisToUtf8(c.input), c.expected) << c.input;
}

TEST(Trim, RemovesControlBytesAndSpacesOnlyAtTheEnds) {
    const Case cases[] = {
        {" \t abc \r\n", "abc"},
        {std::string("\0\x01x y\x1F\x20", 6), "x y"},
        {"   ", ""},
        {"", ""},
        {"\x81\x40"
         "abc"
         "\x81\x40",
         "\x81\x40"
         "abc"
         "\x81\x40"},  // full-width spaces stay
    };
    for (const Case& c : cases) EXPECT_EQ(Trim(c.input), c.expected) << c.input;
}

TEST(ReplaceAll, ReplacesEveryOccurrenceIgnoringAsciiCase) {
    struct ReplaceCase {
        std::string text, find, with, expected;
    };
    const ReplaceCase cases[] = {
        {"<a>x</A>y</a>", "</a", "", "<a>x>y>"},
        {"&NBSP;a&Nbsp;", "&nbsp;", " ", " a "},
        {"aaa", "aa", "X", "Xa"},  // left to right, no overlap
        {"ab", "a", "aa", "aab"},  // the replacement is not searched again
        {"abc", "", "X", "abc"},   // an empty find is never found
        {"", "a", "X", ""},
        // Double-byte characters: compared exactly, found only on a character boundary.
        {"\x83\x61", "a", "X", "\x83\x61"},  // second byte 'a'
        {"\x83\x61", "A", "X", "\x83\x61"},
        {"\x81\x7C|", "|", "X", "\x81\x7CX"},       // second byte '|'
        {"\x83\x41", "\x83\x61", "X", "\x83\x41"},  // second bytes differ only in ASCII case
        {"\x82\xA0\x82\xA0", "\xA0\x82", "X", "\x82\xA0\x82\xA0"},  // across two characters
        {"a\x81\x69"
         "b\x81\x69",
         "\x81\x69", "", "ab"},
    };
    for (const ReplaceCase& c : cases) {
        EXPECT_EQ(ReplaceAll(c.text, c.find, c.with), c.expected) << c.text << " / " << c.find;
    }
    EXPECT_EQ(RemoveAll("x</SPAN>y</span>", "</span>"), "xy");
}

TEST(FindText, FindsOnlyFromACharacterBoundaryAtOrAfterTheStart) {
    const std::string text =
        "\x83\x61"
        "a"
        "B";
    EXPECT_EQ(FindText(text, "A"), 2u);
    EXPECT_EQ(FindText(text, "b"), 3u);
    EXPECT_EQ(FindText(text, "a", 1), 2u);  // 1 is inside the first character
    EXPECT_EQ(FindText(text, "a", 3), std::string::npos);
    EXPECT_EQ(FindText(text, "x"), std::string::npos);
}

TEST(CleanText, DecodesTheEntitiesInOrderWithoutTrimming) {
    const Case cases[] = {
        {"A&amp;B", "A&B"},
        {"&amp;lt;b&amp;gt;", "<b>"},
        {"&QUOT;x&quot;", "\x81\x8Dx\x81\x8D"},
        {"&amp;quot;", "\x81\x8D"},
        {"a\x81\x40"
         "b",
         "a b"},
        {"it&#39;s&nbsp;", "it's "},
        {" &lt;p&gt; ", " <p> "},
        {"\x82\xA0&amp", "\x82\xA0&amp"},
    };
    for (const Case& c : cases) EXPECT_EQ(CleanText(c.input), c.expected) << c.input;
}

TEST(StripTags, RemovesEveryCompleteTag) {
    const Case cases[] = {
        {"plain text", "plain text"},
        {"<b>bold</b> and <i>it</i>", "bold and it"},
        {"<br/>", ""},
        {"a <b", "a <b"},  // no ">" follows: not a tag
        {"x<b>y<z", "xy<z"},
        {"a<b<c>d", "ad"},  // the inner "<" belongs to the tag
        {"a>b<>c", "a>bc"},
        {"", ""},
        {"\x82\xA0<span>\x82\xA2</span>", "\x82\xA0\x82\xA2"},
    };
    for (const Case& c : cases) EXPECT_EQ(StripTags(c.input), c.expected) << c.input;
}

TEST(SplitByDelimiter, AppendsOnlyTheNonEmptyPieces) {
    struct SplitCase {
        std::string text, delimiter;
        std::vector<std::string> expected;
    };
    const SplitCase cases[] = {
        {"https://x.example/slnH000123/", "/", {"https:", "x.example", "slnH000123"}},
        {"/a//b/", "/", {"a", "b"}},
        {"abc", "/", {"abc"}},
        {"", "/", {}},
        {"///", "/", {}},
        {"a/b", "", {"a/b"}},
        {"x\x82\xA0y\x82\xA0\x82\xA0z", "\x82\xA0", {"x", "y", "z"}},  // two-byte delimiter
        {"\x82\xA0\x82\xA0", "\xA0\x82", {"\x82\xA0\x82\xA0"}},        // never across characters
        {"\x83\x5C/", "\\", {"\x83\x5C/"}},                            // '\' as a second byte
        {"aXbxc", "x", {"a", "b", "c"}},
    };
    for (const SplitCase& c : cases) {
        std::vector<std::string> list;
        SplitByDelimiter(c.text, c.delimiter, list);
        EXPECT_EQ(list, c.expected) << c.text;
    }
    std::vector<std::string> list{"kept"};
    SplitByDelimiter("a/b", "/", list);
    EXPECT_EQ(list, (std::vector<std::string>{"kept", "a", "b"}));
}

TEST(ToHalfWidth, ConvertsDigitsSpacesAndDashesOnly) {
    const Case cases[] = {
        {"０３－１２３４－５６７８", "03-1234-5678"},
        {"１　２", "1 2"},
        {"４５６７８９０‐―", "4567890--"},
        {"ＡＢｃ〜ー", "ＡＢｃ〜ー"},
        {"東京都港区１丁目", "東京都港区1丁目"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ToHalfWidth(Utf8ToShiftJis(c.input)), Utf8ToShiftJis(c.expected)) << c.input;
    }
}

}  // namespace
}  // namespace kel

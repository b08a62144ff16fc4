#include "platform/line_list.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace kel {
namespace {

using Lines = std::vector<std::string>;

struct Case {
    std::string text;
    Lines expected;
};

TEST(SplitLines, EndsLinesAtCrLfCrOrLf) {
    const Case cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\r\nb\rc\nd", {"a", "b", "c", "d"}},
        {"a\n", {"a"}},  // a final line end starts no line
        {"a\r\n\r\n", {"a", ""}},
        {"\n", {""}},
        {"a\n\rb", {"a", "", "b"}},  // LF CR is two line ends
        {"\r\n\r\nx", {"", "", "x"}},
    };
    for (const Case& c : cases) EXPECT_EQ(SplitLines(c.text), c.expected) << c.text;
}

class LoadLinesTest : public ::testing::Test {
protected:
    std::filesystem::path path_ = std::filesystem::temp_directory_path() /
                                  ("kelmora-lines-" + std::to_string(getpid()) + ".txt");
    void TearDown() override { std::filesystem::remove(path_); }
    void Write(const std::string& bytes) { std::ofstream(path_, std::ios::binary) << bytes; }
};

TEST_F(LoadLinesTest, ReadsTheFileBytesAsLines) {
    Write(std::string("x\r\n\x82\xA0\0y\n", 8));
    LineList lines(std::string_view("stale"));
    ASSERT_TRUE(LoadLines(path_.string(), lines));
    EXPECT_EQ(lines.Strings(), (Lines{"x", std::string("\x82\xA0\0y", 4)}));
}

TEST_F(LoadLinesTest, ReadsAsTheTextSplitsEvenWhereALineEndStraddlesTwoReads) {
    // The file is read in 64 KB pieces: a CR LF may be cut between two of them.
    const std::string head(64 * 1024 - 1, 'a');
    const std::string texts[] = {head + "\r\nb", head + "\r\rb", head + "\n\r\n",
                                 std::string(200000, '\n'), "x\r\n\r\ny\r"};
    for (const std::string& text : texts) {
        Write(text);
        LineList lines;
        ASSERT_TRUE(LoadLines(path_.string(), lines));
        EXPECT_EQ(lines.Strings(), SplitLines(text)) << text.size();
        EXPECT_EQ(lines.Strings(), LineList(text).Strings());
    }
}

TEST_F(LoadLinesTest, AnEmptyFileHasNoLines) {
    Write("");
    LineList lines(std::string_view("stale"));
    ASSERT_TRUE(LoadLines(path_.string(), lines));
    EXPECT_TRUE(lines.empty());
}

TEST_F(LoadLinesTest, AFileThatCannotBeReadGivesFalseAndNoLines) {
    LineList lines(std::string_view("stale"));
    EXPECT_FALSE(LoadLines(path_.string(), lines));  // does not exist
    EXPECT_TRUE(lines.empty());
    std::filesystem::create_directory(path_);
    EXPECT_FALSE(LoadLines(path_.string(), lines));  // a folder
}

TEST_F(LoadLinesTest, AStopPartWayGivesFalseAndNoLines) {
    // Asked between the file's 64 KB pieces: here before the third.
    Write(std::string(200000, '\n'));
    int asked = 0;
    LineList lines(std::string_view("stale"));
    EXPECT_FALSE(LoadLines(path_.string(), lines, [&] { return ++asked == 3; }));
    EXPECT_EQ(asked, 3);
    EXPECT_TRUE(lines.empty());
}

TEST(SplitDelimitedText, CutsAtTheDelimiterByQuoteRules) {
    const Case cases[] = {
        {"", {}},
        {"a>b", {"a", "b"}},
        {"a>b>", {"a", "b", ""}},  // a delimiter at the end gives a final empty piece
        {">", {"", ""}},
        {"a>>b", {"a", "", "b"}},
        {">a", {"", "a"}},
        {" a > b ", {" a ", " b "}},  // never cut at spaces, never trimmed
        {"x\"y>z", {"x\"y", "z"}},    // a quote inside a piece is plain text
        // Quoted pieces.
        {"\"a>b\">c", {"a>b", "c"}},
        {"\"a\"\"b\">c", {"a\"b", "c"}},
        {"\"\">a", {"", "a"}},
        {"\"ab\"cd>e", {"ab", "cd", "e"}},  // no delimiter after the quote: next piece
        {"\"ab\">", {"ab", ""}},
        {"\"ab\">>c", {"ab", "", "c"}},
        // No closing quote: to the end of the text, less its last byte.
        {"\"abc", {"ab"}},
        {"x>\"a>b\"\"c", {"x", "a>b\""}},
        {"\"", {""}},
        {"<p class=\"name\">Salon</a>", {"<p class=\"name\"", "Salon</a", ""}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SplitDelimitedText(c.text, '>', '"'), c.expected) << c.text;
        // Counting without keeping the pieces finds as many.
        DelimitedCutter counter(c.text, '>', '"');
        std::size_t count = 0;
        while (counter.Next(nullptr)) ++count;
        EXPECT_EQ(count, c.expected.size()) << c.text;
    }
}

}  // namespace
}  // namespace kel

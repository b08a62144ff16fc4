#include "harvest/failure_report.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "platform/line_list.h"
#include "support/sample_portal.h"
#include "support/temp_dir.h"

namespace kel {
namespace {

TEST(FailureReport, IsCreatedAtTheFirstFailureWithOneLinePerPage) {
    TempDir dir;
    const std::string path = FailureReportPath(dir.File("list.csv"));
    EXPECT_EQ(path, dir.File("list.csv.failed.tsv"));
    WriteFile(path, "an earlier run's report\r\n");

    FailureReport report(path);
    EXPECT_TRUE(report.RemoveStale());
    EXPECT_FALSE(std::filesystem::exists(path));  // no failure yet, no file
    EXPECT_FALSE(report.Exists());

    EXPECT_TRUE(report.Add(
        {"ネイルサロン", "東京都", FailedPageKind::Detail, "https://x/kr/slnH1/", "HTTP 503", 4}));
    // Tabs or line ends in a value never break the columns.
    EXPECT_TRUE(report.Add({"ヘアサロン", "関東\tエリア", FailedPageKind::Search,
                            "https://x/?a\r\nb", "応答がありません", 1}));
    EXPECT_EQ(report.Count(), 2);
    EXPECT_TRUE(report.Exists());
    EXPECT_TRUE(report.AllWritten());

    const std::string text = ReadFile(path).value_or("");
    const std::vector<std::string> lines = SplitLines(text);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "日時\t分類\tエリア\tページの種類\tURL\t問題\t試行回数");
    const std::regex time(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\t)");
    EXPECT_TRUE(std::regex_search(lines[1], time, std::regex_constants::match_continuous));
    EXPECT_TRUE(
        lines[1].ends_with("\tネイルサロン\t東京都\t詳細\thttps://x/kr/slnH1/\tHTTP 503\t4"));
    EXPECT_TRUE(lines[2].ends_with(
        "\tヘアサロン\t関東 エリア\t検索\thttps://x/?a  b\t応答がありません\t1"));
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 3);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\r'), 3);
}

TEST(FailureReport, AReportThatCannotBeCreatedStillCountsThePages) {
    TempDir dir;
    FailureReport report(dir.File("missing/list.csv.failed.tsv"));
    EXPECT_FALSE(report.Add({"", "", FailedPageKind::Listing, "u", "p", 1}));
    EXPECT_FALSE(report.Add({"", "", FailedPageKind::Telephone, "u", "p", 1}));
    EXPECT_EQ(report.Count(), 2);
    EXPECT_FALSE(report.Exists());
    EXPECT_FALSE(report.AllWritten());
}

}  // namespace
}  // namespace kel

#include "harvest/output/failure_report.h"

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
    // The old report has to be gone after StartAfresh, or a run without failures would leave
    // another run's list beside its own output.
    WriteFile(path, "an earlier run's report\r\n");

    FailureReport report(path);
    EXPECT_TRUE(report.StartAfresh());
    EXPECT_FALSE(std::filesystem::exists(path));  // no failure yet, no file
    EXPECT_FALSE(report.Exists());

    report.Add(
        {"ネイルサロン", "東京都", FailedPageKind::Detail, "https://x/kr/slnH1/", "HTTP 503", 4});
    // Tabs or line ends in a value never break the columns.
    report.Add({"ヘアサロン", "関東\tエリア", FailedPageKind::Search, "https://x/?a\r\nb",
                "応答がありません", 1});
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
    // Each tab, CR and LF becomes one space of its own: the area's tab gives one space, and the CR
    // LF inside the URL gives the two between "a" and "b".
    EXPECT_TRUE(lines[2].ends_with(
        "\tヘアサロン\t関東 エリア\t検索\thttps://x/?a  b\t応答がありません\t1"));
    // Header and two pages make three CR LF ends. A fourth of either character would mean that the
    // line end inside the URL had got through.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 3);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\r'), 3);
}

TEST(FailureReport, ACarriedOnReportKeepsTheEarlierLinesUntilTheirPagesAreFetchedAgain) {
    TempDir dir;
    const std::string path = dir.File("list.csv.failed.tsv");
    const std::string header = "日時\t分類\tエリア\tページの種類\tURL\t問題\t試行回数\r\n";
    const std::string telephone =
        "2026-01-02 03:04:05\tネイルサロン\t東京都\t電話番号\thttps://x/"
        "kr/slnH1/tel/\tHTTP 404\t1\r\n";
    const std::string detail =
        "2026-01-02 03:04:06\tネイルサロン\t東京都\t詳細\thttps://x/kr/slnH2/\tHTTP 503\t4\r\n";
    WriteFile(path, header + telephone + detail);
    // Category, area, kind and URL equal those of the second line while the problem differs (500,
    // not 503), so DropEarlier can't be matching on the problem text.
    const FailedPage detailAgain{"ネイルサロン",        "東京都",   FailedPageKind::Detail,
                                 "https://x/kr/slnH2/", "HTTP 500", 4};

    FailureReport report(path);
    report.CarryOn();
    EXPECT_EQ(report.Count(), 2);
    EXPECT_TRUE(report.Exists());
    // The same URL in another area is another page: nothing goes.
    report.DropEarlier(
        {"ネイルサロン", "大阪府", FailedPageKind::Detail, "https://x/kr/slnH2/", "HTTP 503", 4});
    EXPECT_EQ(ReadFile(path), header + telephone + detail);

    report.DropEarlier(detailAgain);
    EXPECT_EQ(ReadFile(path), header + telephone);
    // The id returned by Add names this run's line for UrlOf and Drop; lines carried over from the
    // file are removed by their page's values instead.
    const int id = report.Add(detailAgain);
    EXPECT_EQ(report.UrlOf(id), "https://x/kr/slnH2/");
    std::vector<std::string> lines = SplitLines(ReadFile(path).value_or(""));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_TRUE(lines[2].ends_with("\t詳細\thttps://x/kr/slnH2/\tHTTP 500\t4"));

    report.Drop(id);
    EXPECT_EQ(ReadFile(path), header + telephone);
    EXPECT_EQ(report.Count(), 1);
    // The last page read again: the report has nothing left to say and goes.
    report.DropEarlier({"ネイルサロン", "東京都", FailedPageKind::Telephone,
                        "https://x/kr/slnH1/tel/", "HTTP 404", 1});
    // The file is checked only after Finish, once both carried lines and the added one have been
    // dropped. An empty report counts as fully written.
    report.Finish();
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(report.Count(), 0);
    EXPECT_TRUE(report.AllWritten());
}

TEST(FailureReport, AFileThatIsNotAReportIsReplacedWhenCarriedOn) {
    TempDir dir;
    const std::string path = dir.File("list.csv.failed.tsv");
    // Without the report's header the content can't be carried on, so it adds nothing to the count
    // and the file is removed until a failure needs one.
    WriteFile(path, "something else\r\n");
    FailureReport report(path);
    report.CarryOn();
    EXPECT_EQ(report.Count(), 0);
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(FailureReport, ADroppedLineLeavesTheFileAlsoWhenNoCopyCanBeMade) {
    TempDir dir;
    const std::string path = dir.File("list.csv.failed.tsv");
    FailureReport report(path);
    report.StartAfresh();
    const int first = report.Add({"", "", FailedPageKind::Detail, "https://x/1/", "HTTP 503", 4});
    report.Add({"", "", FailedPageKind::Detail, "https://x/2/", "HTTP 503", 4});
    // No room for the copy a rewrite is made in (here: its name is taken).
    std::filesystem::create_directory(path + ".tmp");
    report.Drop(first);
    const std::vector<std::string> lines = SplitLines(ReadFile(path).value_or(""));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(lines[1].find("https://x/2/") != std::string::npos) << lines[1];
    EXPECT_TRUE(report.AllWritten());
}

TEST(FailureReport, ACarriedOnReportLosesTheDetailPagesTheFileHoldsAndCountsLinksApart) {
    TempDir dir;
    const std::string path = dir.File("list.csv.failed.tsv");
    const std::string line = "2026-01-02 03:04:05\tネイルサロン\t東京都\t";
    WriteFile(path, "日時\t分類\tエリア\tページの種類\tURL\t問題\t試行回数\r\n" + line +
                        "詳細\thttps://x/kr/slnH1/\tHTTP 503\t4\r\n" + line +
                        "電話番号\thttps://x/kr/slnH1/tel/\tHTTP 404\t1\r\n" + line +
                        "詳細\thttps://x/kr/slnH2/\tHTTP 503\t4\r\n" + line +
                        "詳細\tjavascript:void(0)\t対象外のリンク\t0\r\n");
    FailureReport report(path);
    report.CarryOn();
    EXPECT_EQ(report.Count(), 4);
    EXPECT_EQ(report.MissingPages(), 3);
    report.DropEarlierRecords([](const std::string& url) { return url == "https://x/kr/slnH1/"; });
    // The salon the file holds leaves; its telephone page's lasting error stays.
    EXPECT_EQ(report.MissingPages(), 2);
    const std::string text = ReadFile(path).value_or("");
    EXPECT_EQ(text.find("詳細\thttps://x/kr/slnH1/\t"), std::string::npos) << text;
    EXPECT_NE(text.find("https://x/kr/slnH1/tel/"), std::string::npos) << text;
}

TEST(FailureReport, AReportThatCannotBeCreatedStillCountsThePages) {
    TempDir dir;
    // The folder "missing" is never made, so the file can't be opened. Two added pages still count
    // as 2, and AllWritten is what tells that the list lacks them.
    FailureReport report(dir.File("missing/list.csv.failed.tsv"));
    report.Add({"", "", FailedPageKind::Listing, "u", "p", 1});
    report.Add({"", "", FailedPageKind::Telephone, "u", "p", 1});
    EXPECT_EQ(report.Count(), 2);
    EXPECT_FALSE(report.Exists());
    EXPECT_FALSE(report.AllWritten());
}

}  // namespace
}  // namespace kel

// kelmora-cli as a process against the sample portal: whole runs compared with
// reviewed golden files, and the ends of a run that are not a success.
// CTest labels: threads

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <regex>
#include <sstream>
#include <thread>
#include <utility>

#include "common/text.h"
#include "harvest/output/output_file.h"
#include "platform/line_list.h"
#include "support/cli_install.h"
#include "support/environment.h"
#include "support/portal_suite.h"

namespace kel {
namespace {

// Starts the program as a child process against a local portal and checks its exit code, standard
// error, output file and the requests the portal received. Args adds the addresses of the shared
// portal to a test's options; tests that need another portal, or none, build their list
// themselves. Files compared with a golden file first pass through Portable, which takes the
// portal's addresses out. The portal outlives a single test, so request counts are taken as
// differences where earlier requests would disturb them.
const std::string GoldenDir = KELMORA_FIXTURE_DIR "/golden/";

class CliHarvest : public test::PortalSuite {
protected:
    static std::vector<std::string> Args(std::vector<std::string> args) {
        for (std::string& site : Sites(portal_->Base())) args.push_back(site);
        return args;
    }

    // The output with the portal's addresses put back as the placeholders.
    static std::string Portable(std::string text) {
        // Each search starts again from the beginning of the text, and ends because a placeholder
        // does not contain the address it replaces.
        for (const auto& [address, placeholder] :
             {std::pair{portal_->Base(), "@@BASE@@"}, {portal_->HttpBase(), "@@HTTPBASE@@"}})
            for (std::size_t at; (at = text.find(address)) != std::string::npos;)
                text.replace(at, address.size(), placeholder);
        return text;
    }

    // Compares the whole file and, on a difference, shows the first differing line.
    static void ExpectGolden(const std::string& csv, const std::string& name) {
        const std::string path = GoldenDir + name;
        // KELMORA_UPDATE_GOLDEN=1 rewrites the file; review the difference before committing.
        if (std::getenv("KELMORA_UPDATE_GOLDEN") != nullptr) WriteFile(path, Portable(csv));
        // Read after a possible rewrite, so an updating run compares the new file with itself and
        // passes.
        const std::string actual = Portable(csv);
        const std::optional<std::string> golden = ReadFile(path);
        // Must be fatal, since the optional is dereferenced next.
        ASSERT_TRUE(golden) << "no golden file " << path;
        // The whole text decides; the split into lines below only serves the message.
        if (actual == *golden) return;
        const std::vector<std::string> got = SplitLines(actual), want = SplitLines(*golden);
        // Stops at the first difference or at the end of the shorter file. If the first two lines
        // agree and the third does not, line is 2 and the message says 3; a side that has run out
        // shows "(end)".
        std::size_t line = 0;
        while (line < got.size() && line < want.size() && got[line] == want[line]) ++line;
        ADD_FAILURE() << name << " differs at line " << line + 1
                      << "\n got:  " << (line < got.size() ? ShiftJisToUtf8(got[line]) : "(end)")
                      << "\n want: " << (line < want.size() ? ShiftJisToUtf8(want[line]) : "(end)")
                      << "\n(line ends or other bytes differ when both lines look equal)";
    }

    // Not static, unlike the portal: each test gets its own install.
    CliInstall cli_;
};

// Every line ends in CR LF and holds 23 quoted fields; the first is the header.
void ExpectWholeFile(const std::string& csv) {
    // Fatal checks leave only this helper, so the calling test goes on after a failure here.
    ASSERT_TRUE(csv.starts_with(CsvHeaderLine() + "\r\n"));
    ASSERT_TRUE(csv.ends_with("\r\n"));
    for (const std::string& line : SplitLines(csv)) {
        EXPECT_TRUE(line.starts_with("\"") && line.ends_with("\"")) << ShiftJisToUtf8(line);
        // 23 fields have 22 commas between them. More are allowed, because a quoted field may hold
        // commas itself.
        EXPECT_GE(std::count(line.begin(), line.end(), ','), 22);
    }
    // A line feed without its carriage return would make the counts differ.
    EXPECT_EQ(std::count(csv.begin(), csv.end(), '\r'), std::count(csv.begin(), csv.end(), '\n'));
}

TEST_F(CliHarvest, AllStoresRunMatchesGoldenFile) {
    // Items given out of order, by name and by index: the run walks list order.
    const ProgramResult result = cli_.Run(
        Args({"-c", "美容クリニック,0,ネイルサロン,3", "-a", "福岡県,12", "-o", cli_.File("all")}));
    ASSERT_EQ(result.ExitCode, 0) << result.Errors;
    // The 67 is the count the listing states, the 3 is how many salons were read from it; a run
    // that falls short of the stated count still succeeds.
    EXPECT_NE(result.Errors.find("ヘアサロン - 東京都 : 3/67件 取得中..."), std::string::npos);
    // The name was given as "all": a missing .csv is added, and the message shows the name really
    // used.
    EXPECT_NE(result.Errors.find(cli_.File("all.csv")), std::string::npos);
    const std::string csv = ReadFile(cli_.File("all.csv")).value_or("");
    ExpectWholeFile(csv);
    ExpectGolden(csv, "all_stores.csv");
    // A finished run leaves its page file removed.
    EXPECT_FALSE(std::filesystem::exists(cli_.PageFile()));
}

// Standard error is no terminal here: a line per status, each ending with the
// whole run; the last one tells the run as it ended.
TEST_F(CliHarvest, StatusLinesEndWithTheWholeRun) {
    const ProgramResult result = cli_.Run(Args(
        {"-c", "ネイルサロン,美容クリニック", "-a", "北海道,東京都", "-o", cli_.File("whole")}));
    ASSERT_EQ(result.ExitCode, 0) << result.Errors;
    const std::regex status(
        R"(^.+ : (\d+/\d+件 取得中\.\.\.|件数を確認中…) ［全体 (\d)/4組・(\d+)件・経過 \d+:\d\d:\d\d・残り)"
        R"((約 \d+:\d\d:\d\d| 算出中)］$)");
    std::istringstream errors(result.Errors);
    std::vector<std::string> texts;
    for (std::string line; std::getline(errors, line);)
        if (line.find("［全体 ") != std::string::npos) texts.push_back(line);
    ASSERT_FALSE(texts.empty()) << result.Errors;
    for (const std::string& text : texts) EXPECT_TRUE(std::regex_match(text, status)) << text;
    // A pair starts by reading its count; no estimate before a pair is done;
    // at the end every pair is done, all
    // 10 salons are in the file and nothing is left.
    EXPECT_TRUE(
        texts.front().starts_with("ネイルサロン - 北海道 : 件数を確認中… ［全体 0/4組・0件・経過 "))
        << texts.front();
    EXPECT_NE(texts.front().find("残り 算出中］"), std::string::npos) << texts.front();
    EXPECT_TRUE(
        texts.back().starts_with("美容クリニック - 東京都 : 3/7件 取得中... ［全体 4/4組・10件・"))
        << texts.back();
    EXPECT_TRUE(texts.back().ends_with("・残り約 0:00:00］")) << texts.back();
}

TEST_F(CliHarvest, NewListingsRunMatchesGoldenFile) {
    // This mode takes regions. "関東" is given without its ending, and the status line names it
    // 関東エリア.
    const ProgramResult result =
        cli_.Run(Args({"-m", "new", "-c", "ヘアサロン,まつげサロン,エステサロン,美容クリニック",
                       "-a", "九州・沖縄エリア,関東", "-o", cli_.File("new.CSV")}));
    ASSERT_EQ(result.ExitCode, 0) << result.Errors;
    // The clinics contribute 0/0 here without spoiling the exit code, since other categories found
    // salons.
    EXPECT_NE(result.Errors.find("美容クリニック - 関東エリア : 0/0件 取得中..."),
              std::string::npos);
    // An extension in capitals counts as .csv, so nothing is added to the name.
    const std::string csv = ReadFile(cli_.File("new.CSV")).value_or("");
    ExpectWholeFile(csv);
    ExpectGolden(csv, "new_listings.csv");
}

// 愛知県 and 東海エリア are the sample portal's listings and searches of several
// result pages; 東京都's listings have one page.
TEST_F(CliHarvest, AllPagesRunWritesEverySalonOnceInPageOrder) {
    const ProgramResult result = cli_.Run(
        Args({"--all-pages", "-c", "all", "-a", "東京都,愛知県", "-o", cli_.File("pages")}));
    ASSERT_EQ(result.ExitCode, 0) << result.Errors;
    // The count runs on across the pages of a listing: 45 salons over three pages, the first of
    // which holds 20.
    EXPECT_NE(result.Errors.find("ヘアサロン - 愛知県 : 45/45件 取得中... (3ページ目)"),
              std::string::npos);
    EXPECT_NE(result.Errors.find("ヘアサロン - 東京都 : 3/67件 取得中... (1ページ目)"),
              std::string::npos);
    const std::string csv = ReadFile(cli_.File("pages.csv")).value_or("");
    ExpectWholeFile(csv);
    ExpectGolden(csv, "all_pages.csv");  // 15 + 45 + 30 + 25 + 22 + 28 + 23 salons

    // Each listing page once; the eyelash pages' loop and the clinic page past the
    // count are never requested.
    std::vector<std::string> listings;
    // "pre" with "23/" catches both /pre23/ and /prefecture23/ with their further pages, but not
    // 東京都's /pre13/ nor the detail pages.
    for (const SamplePortal::Request& request : portal_->Requests())
        if (request.Target.find("pre") != std::string::npos &&
            request.Target.find("23/") != std::string::npos)
            listings.push_back(request.Target);
    // Comparing whole vectors checks order and repeats too. The listings use three forms for
    // further pages: PN2.html, ?pn=2 and ?page=2.
    EXPECT_EQ(listings,
              (std::vector<std::string>{
                  "/pre23/", "/pre23/PN2.html", "/pre23/PN3.html", "/g-nail/pre23/",
                  "/g-nail/pre23/PN2.html", "/g-eyelash/pre23/", "/g-eyelash/pre23/PN2.html",
                  "/relax/pre23/", "/relax/pre23/?pn=2&sort=new", "/esthe/pre23/",
                  "/esthe/pre23/PN2.html", "/prefecture23/", "/prefecture23/?page=2"}));

    // The same run without the option reads the first pages only.
    const ProgramResult firstPages =
        cli_.Run(Args({"-c", "all", "-a", "東京都,愛知県", "-o", cli_.File("first")}));
    ASSERT_EQ(firstPages.ExitCode, 0) << firstPages.Errors;
    // The page number belongs to the status line of an --all-pages run only.
    EXPECT_EQ(firstPages.Errors.find("ページ目"), std::string::npos);
    // 東京都's 15 salons and the first 20 of each 愛知県 listing, after the header.
    EXPECT_EQ(SplitLines(ReadFile(cli_.File("first.csv")).value_or("")).size(), 1u + 15 + 6 * 20);
}

TEST_F(CliHarvest, AllPagesSearchRunMatchesGoldenFile) {
    const ProgramResult result = cli_.Run(Args(
        {"-m", "new", "--all-pages", "-c", "all", "-a", "東海エリア", "-o", cli_.File("new")}));
    ASSERT_EQ(result.ExitCode, 0) << result.Errors;
    // Both result pages count towards one total, as with the listings.
    EXPECT_NE(result.Errors.find("ネイルサロン - 東海エリア : 22/22件 取得中... (2ページ目)"),
              std::string::npos);
    const std::string csv = ReadFile(cli_.File("new.csv")).value_or("");
    ExpectWholeFile(csv);
    ExpectGolden(csv, "new_listings_all_pages.csv");
}

TEST_F(CliHarvest, PortalThatCannotBeReachedEndsWithCodeFour) {
    // Args would add the running portal, so the list is built here around a port where nothing
    // listens.
    const std::string closed = "https://127.0.0.1:" + std::to_string(SamplePortal::ClosedPort());
    std::vector<std::string> args = {"-c", "1,5", "-a", "0", "-o", cli_.File("none.txt")};
    for (std::string& site : Sites(closed)) args.push_back(site);
    const ProgramResult result = cli_.Run(args);
    EXPECT_EQ(result.ExitCode, 4) << result.Errors;
    EXPECT_NE(result.Errors.find("サイトへのアクセスができませんでした。"), std::string::npos);
    // The header is written even when no page could be read. "none.txt" does not end in .csv, so
    // the extension is added after it.
    EXPECT_EQ(ReadFile(cli_.File("none.txt.csv")), CsvHeaderLine() + "\r\n");
}

TEST_F(CliHarvest, NothingFoundEndsWithCodeOne) {
    // Clinics are not searched in the new-listings mode.
    const ProgramResult result =
        cli_.Run(Args({"-m", "new", "-c", "5", "-a", "all", "-o", cli_.File("clinics")}));
    // Clinics are the only category asked for, so no search can yield a record; this is told apart
    // from an unreachable portal, which ends with 4.
    EXPECT_EQ(result.ExitCode, 1) << result.Errors;
    EXPECT_NE(result.Errors.find("該当する店舗情報は見つかりませんでした。"), std::string::npos);
}

TEST_F(CliHarvest, OutputFileThatCannotBeOpenedEndsWithCodeFiveBeforeAnyRequest) {
    // The portal is shared, so only the growth of its request list says something about this test.
    const std::size_t before = portal_->Requests().size();
    // A folder of that name cannot be opened as a file; the second name fails because its parent
    // folder does not exist. Both end in .csv already, so the message repeats them unchanged.
    std::filesystem::create_directory(cli_.File("taken.csv"));
    for (const std::string& output : {cli_.File("taken.csv"), cli_.File("missing/out.csv")}) {
        const ProgramResult result = cli_.Run(Args({"-c", "0", "-a", "12", "-o", output}));
        EXPECT_EQ(result.ExitCode, 5) << output;
        EXPECT_NE(result.Errors.find("出力ファイル「" + output + "」を開けませんでした。"),
                  std::string::npos)
            << result.Errors;
    }
    // No request at all means the output is opened before the first page is fetched.
    EXPECT_EQ(portal_->Requests().size(), before);
}

TEST_F(CliHarvest, SalonLinksOffThePortalAreReportedWithoutARequest) {
    // A nail listing of one salon of the sample site among links that lead elsewhere.
    TempDir site;
    const std::string salon = "/kr/slnH000234567/";
    // The salon's detail page and its telephone sub-page. substr(1) drops the leading slash,
    // because File is given a path relative to the site's folder.
    for (const std::string page : {"", "tel/"})
        WriteFile(site.File(salon.substr(1) + page + "index.html"),
                  ReadFile(std::string(KELMORA_SAMPLE_SITE_DIR) + salon + page + "index.html")
                      .value_or(""));
    const std::string closedPort = std::to_string(SamplePortal::ClosedPort());
    // The first link has a valid salon path and differs from the portal in its port alone. The
    // others vary the host, use a scheme that is not a page, or leave the scheme out.
    const std::vector<std::string> foreign = {
        "https://127.0.0.1:" + closedPort + salon, "https://localhost:1/", "javascript:void(0)",
        "mailto:salon@example.com", "//other.example" + salon};
    // Six results: the five foreign links and the one real salon.
    std::string listing = "<option><span class=\"numberOfResult\">6</span>件</option>\n";
    for (const std::string& href : foreign)
        listing += "<h3 class=\"slcHead\"><a href=\"" + href + "\">広告</a></h3>\n";
    // The real salon comes last, so it is reached only if the links before it do not end the walk.
    // Its address is a placeholder because the portal is created after this file is written.
    listing +=
        "<h3 class=\"slcHead\"><a href=\"@@HTTPBASE@@" + salon + "\">サロン</a></h3>\n</div>\n";
    WriteFile(site.File("g-nail/pre13/index.html"), listing);
    // A portal of its own, whose request list holds nothing but this run.
    SamplePortal portal(site.Path());

    const ProgramResult result =
        cli_.Run({"-c", "ネイルサロン", "-a", "東京都", "-o", cli_.File("links.csv"), "--main-site",
                  portal.Base(), "--clinic-site", portal.Base(), "--ca-file", portal.CaFile()});
    // Links that were skipped on purpose do not count as failed pages, so the run is a full
    // success although it leaves a report.
    EXPECT_EQ(result.ExitCode, 0) << result.Errors;
    std::vector<std::string> targets;
    for (const SamplePortal::Request& request : portal.Requests())
        targets.push_back(request.Target);
    // One listing, one detail page and one telephone page, in that order.
    EXPECT_EQ(targets, (std::vector<std::string>{"/g-nail/pre13/", salon, salon + "tel/"}));
    // The header and one record.
    EXPECT_EQ(SplitLines(ReadFile(cli_.File("links.csv")).value_or("")).size(), 2u);
    const std::vector<std::string> report =
        SplitLines(ReadFile(cli_.File("links.csv.failed.tsv")).value_or(""));
    // The report starts with a header line, hence the + 1 here and in the index below. Five links
    // give six lines.
    ASSERT_EQ(report.size(), foreign.size() + 1);
    // A report line keeps the link as the listing wrote it, and its last field, the number of
    // attempts, is 0.
    for (std::size_t i = 0; i < foreign.size(); ++i)
        EXPECT_TRUE(report[i + 1].ends_with("\t詳細\t" + foreign[i] + "\t対象外のリンク\t0"))
            << report[i + 1];
    // The summary counts pages and links apart: 0 failed pages here, 5 skipped links below, both
    // listed in the same report.
    EXPECT_NE(result.Errors.find(
                  "読み込めなかったページ: 0件（一覧: " + cli_.File("links.csv.failed.tsv") + "）"),
              std::string::npos)
        << result.Errors;
    EXPECT_NE(result.Errors.find("ポータル外を指すため読み込まなかったリンク: 5件"),
              std::string::npos);
}

// A stop signal sent to the running program: Windows has no such thing (its
// console's Ctrl+C is checked by the windows stage of the test command).
// CTest labels of CliHarvestInterrupt: linux_only
class CliHarvestInterrupt : public CliHarvest {};

TEST_F(CliHarvestInterrupt, InterruptStopsLikeCancelAndKeepsAWholeFile) {
    test::SetEnvironment("KELMORA_TEST_PAUSE_MS", "150");
    BackgroundProgram run(cli_.Program(), Args({"-c", "all", "-a", "all", "-o", cli_.File("stop")}),
                          "", cli_.File("out.txt"), cli_.File("err.txt"));
    test::SetEnvironment("KELMORA_TEST_PAUSE_MS", "0");
    // Interrupt once the first salon has been written.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (ReadFile(cli_.File("err.txt")).value_or("").find("1/") == std::string::npos &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    run.Signal(SIGINT);
    EXPECT_EQ(run.Wait(), 3);

    const std::string csv = ReadFile(cli_.File("stop.csv")).value_or("");
    ExpectWholeFile(csv);
    const std::size_t records = SplitLines(csv).size() - 1;
    EXPECT_GE(records, 1u);
    EXPECT_LT(records, 10u);  // far from all 51 salons of the site
    EXPECT_NE(ReadFile(cli_.File("err.txt")).value_or("").find("取得処理を中断しました。"),
              std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(cli_.PageFile()));
}

TEST_F(CliHarvest, UsageAndConfigurationErrorsEndWithCodeTwo) {
    // "ネイル" is only part of a category's name, 6 lies past the clinics' 5, the fourth list has no
    // -o, and --page belongs to --extract. The last list is a call without arguments.
    const std::vector<std::vector<std::string>> cases = {
        {"-c", "ネイル", "-a", "東京都", "-o", "x"},
        {"-c", "1", "-a", "関東エリア", "-o", "x"},  // a region in the all-stores mode
        {"-c", "6", "-a", "0", "-o", "x"},
        {"-c", "1", "-a", "0"},
        {"-c", "1", "-a", "0", "-o", "x", "--main-site", "https://127.0.0.1:8443/"},
        {"-c", "1", "-a", "0", "-o", "x", "--ca-file", "/nonexistent.pem"},
        {"-c", "1", "-a", "0", "-o", "x", "--page", "p.html"},
        {"-c", "1", "-a", "0", "-o", "x", "--max-pages", "5"},  // without --all-pages
        {"-c", "1", "-a", "0", "-o", "x", "--all-pages", "--max-pages", "0"},
        {"--postal", "-", "--all-pages"},
        {"--frobnicate"},
        {},
    };
    for (const std::vector<std::string>& args : cases) {
        // Passed as they stand, without Args, so the missing or wrong option is the list's own.
        const ProgramResult result = cli_.Run(args);
        EXPECT_EQ(result.ExitCode, 2) << testing::PrintToString(args);
        EXPECT_FALSE(result.Errors.empty());
    }
}

TEST_F(CliHarvest, PostalLookupsPrintOneLinePerAddress) {
    const ProgramResult given = cli_.Run(
        {"--postal", "東京都千代田区千代田１－１", "--postal", "どこにもない町1", "--postal", " "});
    EXPECT_EQ(given.ExitCode, 0) << given.Errors;
    // An unknown address and a blank one each print an empty line, so the nth line still belongs
    // to the nth address, and the exit code stays 0.
    EXPECT_EQ(given.Output, "〒100-0001\n\n\n");
    // "-" takes the addresses from standard input, one per line. The first line ends in CR LF and
    // the second in LF, and both are found.
    const ProgramResult piped = cli_.RunWithInput(
        {"--postal", "-"}, "大阪府大阪市北区梅田1-13-1\r\n福岡県福岡市中央区天神２\n");
    EXPECT_EQ(piped.ExitCode, 0) << piped.Errors;
    EXPECT_EQ(piped.Output, "〒530-0001\n〒810-0001\n");
}

}  // namespace
}  // namespace kel

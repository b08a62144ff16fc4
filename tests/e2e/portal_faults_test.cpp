// Whole runs of kelmora-cli against a portal that works, with some of its pages
// broken: pages failing for good, pages that are not what they should be,
// telephone pages in maintenance, redirects off the portal and links no portal
// can mean. The waits are shortened (loopback only); each row checks how the
// run ends, the records it writes, what its report says, whether it cooled
// down and how many requests it sends.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "common/text.h"
#include "harvest/output/output_file.h"
#include "platform/line_list.h"
#include "support/cli_install.h"
#include "support/environment.h"
#include "support/run_program.h"
#include "support/sample_portal.h"
#include "support/temp_dir.h"

namespace kel {
namespace {

namespace fs = std::filesystem;

enum Exit { Written = 0, Unreachable = 4, OutputFile = 5, PagesMissing = 7 };

const char* const CoolingDown = "サイトが応答しません（";

// The bundled site's nail salons of Tokyo; the middle one is where redirects go.
const std::string MiddleSalon = "/kr/slnH000113001/";
const std::vector<std::string> NailTokyo = {"-c", "ネイルサロン", "-a", "東京都"};
// Every category of the five prefectures the site has, every result page: 224
// salons, 138 of them with a telephone page.
const std::vector<std::string> Everything = {"-c", "all", "-a",
                                             "北海道,東京都,愛知県,大阪府,福岡県", "--all-pages"};
// The pairs this test adds to the site, in 沖縄県 where it has none.
const std::vector<std::string> Hundred = {"-c", "まつげサロン", "-a", "沖縄県"};
const std::string HundredListing = "/g-eyelash/pre47/";
const std::vector<std::string> Unrecognised = {"-c", "エステサロン", "-a", "東京都,沖縄県"};
const std::vector<std::string> LongLink = {"-c", "リラクサロン", "-a", "沖縄県"};
const std::vector<std::string> JapaneseLink = {"-c", "ネイルサロン", "-a", "沖縄県"};
// Characters of the code page, and one it lacks.
const std::string JapaneseSalon = "/kr/slnHテスト\xF0\x9F\x8D\x80/";

std::string Slurp(const std::string& path) { return ReadFile(path).value_or(""); }

std::string HundredSalon(int n) { return "/kr/slnH9" + std::to_string(100000 + n) + "/"; }

// A nail-style listing page reporting `count` salons and linking `hrefs`, each
// in `heading` markup.
std::string SalonListing(int count, const std::vector<std::string>& hrefs,
                         const std::string& heading = "slcHead") {
    std::string page =
        "<html><body>\n<select>\n<option value=\"recommend\" selected>おすすめ順（"
        "<span class=\"numberOfResult\">" +
        std::to_string(count) + "</span>件）</option>\n</select>\n";
    for (const std::string& href : hrefs)
        page += "<h3 class=\"" + heading + "\"><a href=\"" + href + "\">サロン</a></h3>\n";
    return page + "\n</body></html>\n";
}

// The bundled site, with the pairs above added: a hundred eyelash salons (each
// the middle nail salon's pages under a code of its own), an esthetic listing
// whose markup is no longer recognised, a relaxation listing with a link of
// 1.2 MB, a nail listing linking a salon by a path in Japanese, and a page that
// is not the portal's.
class PortalFaults : public testing::Test {
protected:
    static void SetUpTestSuite() {
        test::SetEnvironment("KELMORA_TEST_PAUSE_MS", "0");
        test::SetEnvironment("KELMORA_TEST_RETRY_WAIT_MS", "0");
        test::SetEnvironment("KELMORA_TEST_COOLDOWN_MS", "20");
        site_ = std::make_unique<TempDir>();
        const std::string root = site_->Path();
        fs::copy(KELMORA_SAMPLE_SITE_DIR, root, fs::copy_options::recursive);
        const std::string detail = Slurp(root + MiddleSalon + "index.html");
        const std::string tel = Slurp(root + MiddleSalon + "tel/index.html");
        const auto salon = [&](const std::string& path) {
            WriteFile(root + path + "index.html", detail);
            WriteFile(root + path + "tel/index.html", tel);
        };
        std::vector<std::string> hundred;
        for (int n = 0; n < 100; ++n) {
            salon(HundredSalon(n));
            hundred.push_back("@@BASE@@" + HundredSalon(n));
        }
        WriteFile(root + HundredListing + "index.html", SalonListing(100, hundred));
        WriteFile(root + "/esthe/pre47/index.html",
                  SalonListing(20, {"@@BASE@@" + MiddleSalon}, "slcHeading"));
        const std::string huge = "@@BASE@@/kr/slnH" + std::string(1200 * 1024, 'a') + "/";
        WriteFile(root + "/relax/pre47/index.html",
                  SalonListing(2, {huge, "@@BASE@@" + MiddleSalon}));
        salon(JapaneseSalon);
        WriteFile(root + "/g-nail/pre47/index.html", SalonListing(1, {"@@BASE@@" + JapaneseSalon}));
        WriteFile(root + "/foreign/index.html",
                  "<html><body><p class=\"detailTitle\">よそのサイト</p></body></html>\n");
    }
    static void TearDownTestSuite() { site_.reset(); }

    // A run of kelmora-cli against `portal` into `output`.
    ProgramResult Harvest(const SamplePortal& portal, const std::vector<std::string>& selection,
                          const std::string& output, std::vector<std::string> extra = {}) const {
        return cli_.Harvest(portal, selection, output, extra);
    }

    // The file's lines after its header; fails the test unless it is whole.
    std::vector<std::string> Records(const std::string& output) const {
        const std::string csv = Slurp(cli_.File(output));
        EXPECT_TRUE(csv.starts_with(CsvHeaderLine() + "\r\n") ||
                    csv.starts_with(CsvFileStart(TextEncoding::Utf8)))
            << output;
        EXPECT_TRUE(csv.ends_with("\r\n")) << output;
        std::vector<std::string> lines = SplitLines(csv);
        if (!lines.empty()) lines.erase(lines.begin());
        return lines;
    }

    // The lines of the failure report of `output`, after its header.
    std::vector<std::string> ReportLines(const std::string& output) const {
        std::vector<std::string> lines = SplitLines(Slurp(cli_.File(output + ".failed.tsv")));
        if (!lines.empty()) lines.erase(lines.begin());
        return lines;
    }

    static inline std::unique_ptr<TempDir> site_;
    CliInstall cli_;
};

struct Row {
    std::string Name;
    std::vector<std::string> Selection;
    std::vector<std::pair<std::string, std::string>> Faults;  // key, mode
    int ExitCode;
    int Records;
    int Reported;         // lines in the failure report
    const char* Problem;  // what one of them says ("" for none)
    bool CoolsDown;
    int Budget;  // the run sends no more requests than this
};

// The hundred salons' pages, 13 of them broken for good: every eighth, so that
// the walk reads good pages between them.
std::vector<std::pair<std::string, std::string>> ThirteenBroken() {
    std::vector<std::pair<std::string, std::string>> faults;
    for (int n = 0; n < 100; n += 8) faults.emplace_back(HundredSalon(n), "status-500");
    return faults;
}

// A result page after the first that is no result page ends its pair with a
// report line, and is tried again at the end: page 2 of 愛知県's nail listing
// served as `mode`.
Row PageTwo(const char* mode) {
    return {std::string("page 2 of a listing: ") + mode,
            {"-c", "ネイルサロン", "-a", "愛知県", "--all-pages"},
            {{"/g-nail/pre23/PN2.html", mode}},
            PagesMissing,
            20,
            1,
            "一覧ページとして読めませんでした",
            false,
            1 + 20 * 2 + 2};
}

TEST_F(PortalFaults, EachFaultOfAWorkingPortalEndsAsItShould) {
    const Row rows[] = {
        // Read in the walk between good pages; in the second try, back to back,
        // a page read before still answers after each five: no cool-down, and
        // every one of them is tried (4 attempts a time).
        {"13 detail pages answering 500 for ever", Hundred, ThirteenBroken(), PagesMissing, 87, 13,
         "HTTP 500", false, 1 + 87 * 2 + 13 * 4 * 2 + 2},
        PageTwo("empty"),
        PageTwo("maintenance-page"),
        // Telephone pages in maintenance: each salon loses its record, and five
        // lost salons in a row cool the run down like any outage, until it gives up.
        {"telephone pages 503",
         Everything,
         {{"*/tel/", "status:503"}},
         Unreachable,
         54,
         16,
         "HTTP 503",
         true,
         150},
        {"telephone pages a maintenance page",
         Everything,
         {{"*/tel/", "maintenance-page"}},
         Unreachable,
         54,
         16,
         "電話番号ページとして読めませんでした",
         true,
         100},
        {"telephone pages empty",
         Everything,
         {{"*/tel/", "empty"}},
         Unreachable,
         54,
         16,
         "電話番号ページとして読めませんでした",
         true,
         100},
        // A count of 20 whose links the run no longer recognises is no empty pair.
        {"a listing whose links are not recognised",
         Unrecognised,
         {},
         PagesMissing,
         2,
         1,
         "店舗へのリンクが見つかりませんでした",
         false,
         8},
        // A link no portal can mean is never requested, as a link off the portal.
        {"a salon link of 1.2 MB", LongLink, {}, Written, 1, 1, "対象外のリンク", false, 3},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        SamplePortal portal(site_->Path());
        for (const auto& [key, mode] : row.Faults) portal.SetFault(key, mode);
        const ProgramResult run = Harvest(portal, row.Selection, "out.csv");
        EXPECT_EQ(run.ExitCode, row.ExitCode) << run.Errors;
        EXPECT_EQ(static_cast<int>(Records("out.csv").size()), row.Records);
        const std::vector<std::string> report = ReportLines("out.csv");
        EXPECT_EQ(static_cast<int>(report.size()), row.Reported);
        EXPECT_TRUE(std::ranges::any_of(report, [&](const std::string& line) {
            return line.find(row.Problem) != line.npos;
        })) << Slurp(cli_.File("out.csv.failed.tsv"));
        EXPECT_EQ(run.Errors.find(CoolingDown) != std::string::npos, row.CoolsDown) << run.Errors;
        const std::vector<SamplePortal::Request> requests = portal.Requests();
        EXPECT_LE(static_cast<int>(requests.size()), row.Budget);
        EXPECT_TRUE(std::ranges::none_of(
            requests, [](const SamplePortal::Request& r) { return r.Target.size() > 8 * 1024; }));
    }
}

TEST_F(PortalFaults, PagesBrokenForGoodStayTheirOwnAfterAResumeAndADownPortalIsStillUnreachable) {
    SamplePortal portal(site_->Path());
    for (const auto& [key, mode] : ThirteenBroken()) portal.SetFault(key, mode);
    ASSERT_EQ(Harvest(portal, Hundred, "out.csv").ExitCode, PagesMissing);
    const int walked = static_cast<int>(portal.Requests().size());

    // The resume skips the 87 salons in the file: the 13 come back to back.
    const ProgramResult resumed = Harvest(portal, Hundred, "out.csv", {"--resume"});
    EXPECT_EQ(resumed.ExitCode, PagesMissing) << resumed.Errors;
    EXPECT_EQ(resumed.Errors.find(CoolingDown), std::string::npos) << resumed.Errors;
    EXPECT_EQ(Records("out.csv").size(), 87u);
    EXPECT_EQ(ReportLines("out.csv").size(), 13u);
    // The listing, the 13 with their attempts, the page asked after each five,
    // and the last three once more in the second try.
    const int requests = static_cast<int>(portal.Requests().size());
    EXPECT_LE(requests - walked, 1 + 13 * 4 + 3 + 3 * 4);

    // A portal that goes down for good once the listing is read answers the
    // page read before no better: the run climbs the ladder and gives up.
    portal.SetFault("*", "maintenance:" + std::to_string(requests + 1));
    const ProgramResult down = Harvest(portal, Hundred, "out.csv", {"--resume"});
    EXPECT_EQ(down.ExitCode, Unreachable) << down.Errors;
    EXPECT_NE(down.Errors.find(CoolingDown), std::string::npos) << down.Errors;
    EXPECT_NE(down.Errors.find("サイトへのアクセスができませんでした。"), std::string::npos)
        << down.Errors;
    EXPECT_EQ(Records("out.csv").size(), 87u);
}

// A full disk stood in for by a file-size limit (prlimit): Linux only.
// CTest labels of PortalFaultsOnLinux: linux_only
class PortalFaultsOnLinux : public PortalFaults {};

TEST_F(PortalFaultsOnLinux, AfterAFullDiskTheReportListsWhatTheFileLacksAndAResumeCompletesIt) {
    SamplePortal portal(site_->Path());
    ASSERT_EQ(Harvest(portal, Hundred, "healthy.csv").ExitCode, Written);
    const std::vector<std::string> healthy = Records("healthy.csv");
    ASSERT_EQ(healthy.size(), 100u);
    const std::uintmax_t line = healthy[0].size() + 2;  // every record is as long
    const std::uintmax_t header = fs::file_size(cli_.File("healthy.csv")) - 100 * line;

    // Three salons fail in the walk and answer in the second try, where the
    // disk fills after the first of them.
    const std::vector<int> late = {10, 40, 70};
    for (int n : late) portal.SetFault(HundredSalon(n), "flaky:4:503");
    const std::string limit = std::to_string(header + 98 * line + line / 2);
    std::vector<std::string> args = {"-c", "trap '' XFSZ; exec prlimit --fsize=\"$0\" \"$@\"",
                                     limit, cli_.Program()};
    for (const std::string& arg :
         {Hundred[0], Hundred[1], Hundred[2], Hundred[3], std::string("-o"), cli_.File("out.csv"),
          std::string("--main-site"), portal.Base(), std::string("--clinic-site"), portal.Base(),
          std::string("--ca-file"), portal.CaFile()})
        args.push_back(arg);
    const ProgramResult full = RunProgram("/bin/sh", args);
    EXPECT_EQ(full.ExitCode, OutputFile) << full.Errors;
    EXPECT_EQ(Records("out.csv").size(), 98u);
    // The two salons the file lacks, and nothing else; the summary says as much.
    const std::vector<std::string> report = ReportLines("out.csv");
    EXPECT_EQ(report.size(), 2u);
    for (int n : {40, 70})
        EXPECT_TRUE(std::ranges::any_of(report, [&](const std::string& text) {
            return text.find("\t" + portal.Url(HundredSalon(n)) + "\t") != text.npos;
        })) << n;
    EXPECT_NE(full.Errors.find("読み込めなかったページ: 2件"), std::string::npos) << full.Errors;

    const ProgramResult resumed = Harvest(portal, Hundred, "out.csv", {"--resume"});
    EXPECT_EQ(resumed.ExitCode, Written) << resumed.Errors;
    EXPECT_EQ(Records("out.csv").size(), 100u);
    EXPECT_FALSE(fs::exists(cli_.File("out.csv.failed.tsv")));

    // A report that still names a salon the file holds (its rewrite never came)
    // loses that line on a resume, which then ends as a completed run.
    WriteFile(cli_.File("out.csv.failed.tsv"),
              "日時\t分類\tエリア\tページの種類\tURL\t問題\t試行回数\r\n2027-01-01 00:00:00\t"
              "まつげサロン\t沖縄県\t詳細\t" +
                  portal.Url(HundredSalon(40)) + "\tHTTP 503\t4\r\n");
    const ProgramResult again = Harvest(portal, Hundred, "out.csv", {"--resume"});
    EXPECT_EQ(again.ExitCode, Written) << again.Errors;
    EXPECT_FALSE(fs::exists(cli_.File("out.csv.failed.tsv")));
}

TEST_F(PortalFaults, ARedirectOffThePortalIsNeverFollowed) {
    SamplePortal portal(site_->Path(), {"--bad-certificates"});
    SamplePortal other(site_->Path());
    const std::string port = std::to_string(portal.Port());
    struct Redirect {
        const char* Name;
        std::string Target;
    };
    const Redirect redirects[] = {
        {"another host name for the portal", "https://localhost:" + port + "/foreign/"},
        {"localhost on another port",
         "https://localhost:" + std::to_string(other.Port()) + MiddleSalon},
        {"a host with a bad certificate", portal.ExpiredBase() + MiddleSalon},
    };
    for (const Redirect& redirect : redirects) {
        SCOPED_TRACE(redirect.Name);
        portal.SetFault(MiddleSalon, "redirect:" + redirect.Target);
        const ProgramResult run = Harvest(portal, NailTokyo, "out.csv");
        EXPECT_EQ(run.ExitCode, PagesMissing) << run.Errors;
        EXPECT_EQ(Records("out.csv").size(), 2u);
        const std::vector<std::string> report = ReportLines("out.csv");
        EXPECT_EQ(report.size(), 1u);
        EXPECT_TRUE(std::ranges::any_of(report, [&](const std::string& line) {
            return line.find("\t" + portal.Url(MiddleSalon) + "\tポータル外へのリダイレクト") !=
                   line.npos;
        }));
        // No request where the redirects lead: not to the page off the portal,
        // nor to the other server, nor to the host behind the bad certificate.
        EXPECT_TRUE(std::ranges::none_of(portal.Requests(), [](const SamplePortal::Request& r) {
            return r.Target == "/foreign/";
        }));
        EXPECT_TRUE(other.Requests().empty());
        EXPECT_EQ(portal.BadCertificateConnections(), 0);
    }
}

TEST_F(PortalFaults, ALinkInJapaneseIsRequestedAsUtf8AndKeptAsThePageWroteIt) {
    SamplePortal portal(site_->Path());
    const std::string encoded = "/kr/slnH%E3%83%86%E3%82%B9%E3%83%88%F0%9F%8D%80/";
    for (const char* encoding : {"utf-8", "cp932"}) {
        SCOPED_TRACE(encoding);
        const ProgramResult run =
            Harvest(portal, JapaneseLink, "out.csv", {"--encoding", encoding});
        EXPECT_EQ(run.ExitCode, Written) << run.Errors;
        const std::vector<std::string> records = Records("out.csv");
        ASSERT_EQ(records.size(), 1u);
        const std::string url = portal.Url(JapaneseSalon);
        EXPECT_TRUE(records[0].ends_with(
            "\"" + (std::string(encoding) == "utf-8" ? url : Utf8ToShiftJis(url)) + "\""))
            << records[0];
    }
    const std::vector<SamplePortal::Request> requests = portal.Requests();
    EXPECT_EQ(std::ranges::count_if(requests,
                                    [&](const SamplePortal::Request& r) {
                                        return r.Target == encoded || r.Target == encoded + "tel/";
                                    }),
              4);
}

// A portal in maintenance that asks for a second's wait each time: the run
// waits that long between its tries, but gives up no sooner than the whole
// ladder would (here shortened to 6 x 5 s).
// CTest labels of PortalPatience: long
class PortalPatience : public PortalFaults {};

TEST_F(PortalPatience, AShortRetryAfterShortensEachWaitButNotThePatience) {
    test::SetEnvironment("KELMORA_TEST_COOLDOWN_MS", "5000");
    SamplePortal portal(site_->Path());
    // Twenty seconds of maintenance from the third request on: longer than six
    // waits of two seconds, shorter than the ladder.
    portal.SetFault("*", "maintenance:3:20:1");
    const ProgramResult run = Harvest(portal, Everything, "out.csv");
    test::SetEnvironment("KELMORA_TEST_COOLDOWN_MS", "20");
    EXPECT_EQ(run.ExitCode, Written) << run.Errors;
    EXPECT_NE(run.Errors.find(CoolingDown), std::string::npos);
    EXPECT_EQ(Records("out.csv").size(), 224u);
}

}  // namespace
}  // namespace kel

// kelmora-cli runs cut short at many points (killed, or interrupted), then
// carried on with --resume: every resumed file must be byte for byte the file
// of a run that was never cut short. Also a refused resume, the run lock, and
// the stop before a portal that has gone away.
// CTest labels: threads linux_only

#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "harvest/output/output_file.h"
#include "harvest/run/run_lock.h"
#include "platform/line_list.h"
#include "support/cli_install.h"
#include "support/environment.h"
#include "support/portal_suite.h"

namespace kel {
namespace {

using Clock = std::chrono::steady_clock;

enum class At { Listing, Detail, Telephone, BetweenRecords };

// The portal a cut run works on: the sample site, or the sample site with
// 東京都's eyelash listing answered by its nail listing, so that every salon of
// that listing is listed under two pairs and written once for each.
enum class Listed { Once, Twice };

struct CutPoint {
    int Signal;
    At Where;
    int Nth;  // the nth page of that kind (from 0), or the nth record written
    Listed Salons = Listed::Once;
};

// Spread over the run: listing pages, detail pages, telephone sub-pages, and
// the moments just after a record line was written.
const CutPoint CutPoints[] = {
    {SIGKILL, At::Listing, 0},
    {SIGKILL, At::Listing, 2},
    {SIGKILL, At::Listing, 5},
    {SIGKILL, At::Listing, 7},
    {SIGKILL, At::Detail, 0},
    {SIGKILL, At::Detail, 4},
    {SIGKILL, At::Detail, 9},
    {SIGKILL, At::Detail, 13},
    {SIGKILL, At::Detail, 18},
    {SIGKILL, At::Telephone, 0},
    {SIGKILL, At::Telephone, 3},
    {SIGKILL, At::Telephone, 6},
    {SIGKILL, At::Telephone, 8},
    {SIGKILL, At::BetweenRecords, 1},
    {SIGKILL, At::BetweenRecords, 5},
    {SIGKILL, At::BetweenRecords, 10},
    {SIGKILL, At::BetweenRecords, 15},
    {SIGKILL, At::BetweenRecords, 18},
    {SIGINT, At::Listing, 0},
    {SIGINT, At::Listing, 3},
    {SIGINT, At::Listing, 6},
    {SIGINT, At::Detail, 1},
    {SIGINT, At::Detail, 6},
    {SIGINT, At::Detail, 12},
    {SIGINT, At::Detail, 17},
    {SIGINT, At::Telephone, 1},
    {SIGINT, At::Telephone, 5},
    {SIGINT, At::Telephone, 8},
    {SIGINT, At::BetweenRecords, 2},
    {SIGINT, At::BetweenRecords, 8},
    {SIGINT, At::BetweenRecords, 14},
    // Killed while the second pair's listing is read: the file holds the
    // salons of the first pair, which the second lists again.
    {SIGKILL, At::Listing, 1, Listed::Twice},
};

At KindOf(const std::string& target) {
    if (target.ends_with("/tel/")) return At::Telephone;
    if (target.find("/slnH") != std::string::npos || target.find("/clinic/") != std::string::npos)
        return At::Detail;
    return At::Listing;
}

std::string Slurp(const std::string& path) { return ReadFile(path).value_or(""); }

// CTest labels of CliResume: long
class CliResume : public test::PortalSuite {
protected:
    // Every category of the golden all-stores run in 東京都 and 福岡県; with
    // salons listed twice, the nail and eyelash listings of 東京都.
    std::vector<std::string> Args(const std::string& output, bool resume,
                                  Listed salons = Listed::Once) const {
        std::vector<std::string> args = {"-c", "美容クリニック,0,ネイルサロン,3", "-a",
                                         "福岡県,12"};
        if (salons == Listed::Twice) args = {"-c", "ネイルサロン,まつげサロン", "-a", "東京都"};
        args.insert(args.end(), {"-o", cli_.File(output)});
        for (std::string& site : Sites(portal_->Base())) args.push_back(site);
        if (resume) args.push_back("--resume");
        if (!encoding_.empty()) args.insert(args.end(), {"--encoding", encoding_});
        return args;
    }

    // Clears the faults, keeping the eyelash listing's answer when salons are listed twice.
    static void ServeListings(Listed salons) {
        portal_->ClearFaults();
        if (salons == Listed::Twice)
            portal_->SetFault("/g-eyelash/pre13/", "redirect:/g-nail/pre13/");
    }

    std::string encoding_;  // --encoding of every run, when set

    // The request targets the portal received from `from` on.
    static std::vector<std::string> TargetsSince(std::size_t from) {
        std::vector<std::string> targets;
        const auto requests = portal_->Requests();
        for (std::size_t i = from; i < requests.size(); ++i) targets.push_back(requests[i].Target);
        return targets;
    }

    // The run's last page that it asks for once: an interrupted run is held
    // there, so that it cannot end before its interrupt, however slow the machine.
    static std::string LastPageAskedOnce(const std::vector<std::string>& targets) {
        for (auto page = targets.rbegin(); page != targets.rend(); ++page)
            if (std::count(targets.begin(), targets.end(), *page) == 1) return *page;
        return {};
    }

    void CutAndResumeAtEveryPoint(int signal);
    void CutAndResumeAt(const CutPoint& point, const std::vector<std::string>& targets,
                        const std::string& lastPage, const std::string& expected);

    CliInstall cli_;
};

// Cuts a run short with `signal` at each of its points, resumes it, and compares
// the file with a run that was never cut short.
void CliResume::CutAndResumeAtEveryPoint(int signal) {
    for (const Listed salons : {Listed::Once, Listed::Twice}) {
        SCOPED_TRACE(salons == Listed::Twice ? "salons listed twice" : "salons listed once");
        ServeListings(salons);
        const std::size_t before = portal_->Requests().size();
        const ProgramResult whole = cli_.Run(Args("whole.csv", false, salons));
        ASSERT_EQ(whole.ExitCode, 0) << whole.Errors;
        const std::string expected = Slurp(cli_.File("whole.csv"));
        const std::vector<std::string> targets = TargetsSince(before);
        ASSERT_EQ(SplitLines(expected).size(), salons == Listed::Twice ? 7u : 20u);
        const std::string lastPage = LastPageAskedOnce(targets);
        ASSERT_FALSE(lastPage.empty());

        for (const CutPoint& point : CutPoints) {
            if (point.Signal != signal || point.Salons != salons) continue;
            CutAndResumeAt(point, targets, lastPage, expected);
        }
    }
    portal_->ClearFaults();
}

void CliResume::CutAndResumeAt(const CutPoint& point, const std::vector<std::string>& targets,
                               const std::string& lastPage, const std::string& expected) {
    // The target of the nth page of its kind, for the page points.
    std::string target;
    std::size_t occurrence = 0;  // of that target before it, in the run
    if (point.Where != At::BetweenRecords) {
        int seen = 0;
        for (std::size_t i = 0; i < targets.size() && target.empty(); ++i)
            if (KindOf(targets[i]) == point.Where && seen++ == point.Nth) {
                target = targets[i];
                occurrence = std::count(targets.begin(), targets.begin() + i, target);
            }
        ASSERT_FALSE(target.empty()) << "the run has only " << seen << " such pages";
    }
    const std::string name = std::string(point.Signal == SIGKILL ? "kill" : "int") + "-" +
                             std::to_string(static_cast<int>(point.Where)) + "-" +
                             std::to_string(point.Nth) +
                             (point.Salons == Listed::Twice ? "-twice" : "");
    SCOPED_TRACE(name + (target.empty() ? "" : " at " + target));
    const std::string output = name + ".csv";

    // A kill lands in the middle of the page's download (the portal holds
    // it); an interrupt lands in the pause after it.
    const bool hold = point.Signal == SIGKILL && point.Where != At::BetweenRecords;
    if (hold) portal_->SetFault(target, "hang");
    if (point.Signal == SIGINT) portal_->SetFault(lastPage, "hang");
    test::SetEnvironment("KELMORA_TEST_PAUSE_MS", hold ? "0" : "40");
    const std::size_t start = portal_->Requests().size();
    BackgroundProgram run(cli_.Program(), Args(output, false, point.Salons), "",
                          cli_.File("out.txt"), cli_.File("err.txt"));
    test::SetEnvironment("KELMORA_TEST_PAUSE_MS", "0");

    const auto reached = [&] {
        if (point.Where == At::BetweenRecords)
            return SplitLines(Slurp(cli_.File(output))).size() >=
                   static_cast<std::size_t>(point.Nth) + 1;
        const std::vector<std::string> now = TargetsSince(start);
        return static_cast<std::size_t>(std::count(now.begin(), now.end(), target)) > occurrence;
    };
    const auto deadline = Clock::now() + std::chrono::seconds(60);
    while (!reached() && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_TRUE(reached()) << "the run never got there";
    run.Signal(point.Signal);
    const int cutExit = run.Wait();
    ServeListings(point.Salons);
    if (point.Signal == SIGINT) {
        EXPECT_EQ(cutExit, 3) << Slurp(cli_.File("err.txt"));
    }

    const ProgramResult resumed = cli_.Run(Args(output, true, point.Salons));
    EXPECT_EQ(resumed.ExitCode, 0) << resumed.Errors;
    EXPECT_TRUE(Slurp(cli_.File(output)) == expected) << "the resumed file differs";
}

// The runs cut short at every point take most of the file's time: each way of
// cutting is a suite of its own, so that they run side by side.
// CTest labels of KilledRuns: long
class KilledRuns : public CliResume {};
// CTest labels of InterruptedRuns: long
class InterruptedRuns : public CliResume {};
// CTest labels of KilledUtf8Runs: long
class KilledUtf8Runs : public CliResume {};

TEST_F(KilledRuns, ResumeToTheUninterruptedFile) { CutAndResumeAtEveryPoint(SIGKILL); }

TEST_F(InterruptedRuns, ResumeToTheUninterruptedFile) { CutAndResumeAtEveryPoint(SIGINT); }

TEST_F(KilledUtf8Runs, ResumeToTheUninterruptedFile) {
    encoding_ = "utf-8";
    CutAndResumeAtEveryPoint(SIGKILL);
}

TEST_F(CliResume, ResumeSkipsTheSalonsInTheFileAndSaysSoInItsSummary) {
    ASSERT_EQ(cli_.Run(Args("whole.csv", false)).ExitCode, 0);
    const std::string whole = Slurp(cli_.File("whole.csv"));
    const std::vector<std::string> lines = SplitLines(whole);
    std::string part;
    for (std::size_t i = 0; i < 6; ++i) part += lines[i] + "\r\n";
    WriteFile(cli_.File("part.csv"), part + lines[6].substr(0, 25));  // cut mid-line

    const std::size_t before = portal_->Requests().size();
    const ProgramResult resumed = cli_.Run(Args("part.csv", true));
    ASSERT_EQ(resumed.ExitCode, 0) << resumed.Errors;
    EXPECT_EQ(Slurp(cli_.File("part.csv")), whole);
    // The five salons in the file were not fetched again.
    for (const std::string& target : TargetsSince(before))
        for (std::size_t i = 1; i < 6; ++i)
            EXPECT_EQ(lines[i].find(portal_->Url(target) + "\""), std::string::npos) << target;
    for (const char* summary :
         {"今回書き込んだ店舗: 14件", "ファイル内の店舗: 19件",
          "ファイルにあるため飛ばした店舗: 5件", "読み込めなかったページ: 0件", "所要時間: "})
        EXPECT_NE(resumed.Errors.find(summary), std::string::npos) << summary << "\n"
                                                                   << resumed.Errors;
}

TEST_F(CliResume, ResumeOfAFileThatIsNotOursEndsWithCodeTwoAndLeavesItUntouched) {
    const std::string header = CsvHeaderLine() + "\r\n";
    const std::string cases[] = {
        "店舗名,電話番号\r\nA,1\r\n",
        header + "\"only\",\"two\"\r\n" + header,
    };
    for (const std::string& content : cases) {
        WriteFile(cli_.File("other.csv"), content);
        const std::size_t before = portal_->Requests().size();
        const ProgramResult result = cli_.Run(Args("other.csv", true));
        EXPECT_EQ(result.ExitCode, 2) << result.Errors;
        EXPECT_NE(result.Errors.find("の続きから取得できません"), std::string::npos)
            << result.Errors;
        EXPECT_EQ(Slurp(cli_.File("other.csv")), content);
        EXPECT_EQ(portal_->Requests().size(), before);
    }
    // No file yet: an ordinary run.
    const ProgramResult fresh = cli_.Run(Args("fresh.csv", true));
    EXPECT_EQ(fresh.ExitCode, 0) << fresh.Errors;
    EXPECT_EQ(SplitLines(Slurp(cli_.File("fresh.csv"))).size(), 20u);
}

TEST_F(CliResume, AnotherRunHoldingTheLockLeavesTheFileAndItsReportUntouched) {
    const std::string kept = CsvHeaderLine() + "\r\n\"an earlier list\"\r\n";
    WriteFile(cli_.File("kept.csv"), kept);
    WriteFile(cli_.File("kept.csv.failed.tsv"), "earlier report\r\n");
    std::string refusal;
    const std::unique_ptr<FileLock> otherRun = TakeRunLock("", cli_.PageFile(), refusal);
    ASSERT_TRUE(otherRun);
    for (bool resume : {false, true}) {
        const ProgramResult result = cli_.Run(Args("kept.csv", resume));
        EXPECT_EQ(result.ExitCode, 6) << result.Errors;
        EXPECT_NE(result.Errors.find("別の取得処理が同じデータフォルダー"), std::string::npos);
        EXPECT_EQ(Slurp(cli_.File("kept.csv")), kept);
        EXPECT_EQ(Slurp(cli_.File("kept.csv.failed.tsv")), "earlier report\r\n");
    }
}

TEST_F(CliResume, ASecondCopyWithItsOwnDataFolderCannotWriteTheFileARunIsWriting) {
    const std::size_t before = portal_->Requests().size();
    ASSERT_EQ(cli_.Run(Args("whole.csv", false)).ExitCode, 0);
    const std::string expected = Slurp(cli_.File("whole.csv"));
    const std::string lastPage = LastPageAskedOnce(TargetsSince(before));
    ASSERT_FALSE(lastPage.empty());

    // The first run is held at its last page, its file open and partly written.
    portal_->SetFault(lastPage, "hang");
    const std::size_t start = portal_->Requests().size();
    BackgroundProgram first(cli_.Program(), Args("shared.csv", false), "", cli_.File("out.txt"),
                            cli_.File("err.txt"));
    const auto held = [&] {
        const std::vector<std::string> now = TargetsSince(start);
        return !now.empty() && now.back() == lastPage;
    };
    const auto deadline = Clock::now() + std::chrono::seconds(60);
    while (!held() && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_TRUE(held());

    // A second copy of the program, with its own db/ and so its own run lock.
    const CliInstall secondCopy;
    const std::string during = Slurp(cli_.File("shared.csv"));
    for (bool resume : {false, true}) {
        const ProgramResult second = secondCopy.Run(Args("shared.csv", resume));
        EXPECT_EQ(second.ExitCode, 6) << second.Errors;
        EXPECT_NE(second.Errors.find("別の取得処理が出力ファイル「" + cli_.File("shared.csv") +
                                     "」に書き込み中"),
                  std::string::npos)
            << second.Errors;
        EXPECT_EQ(Slurp(cli_.File("shared.csv")), during);
    }

    // The first run stops whole, and carries on to the file of an uncut run.
    first.Signal(SIGINT);
    EXPECT_EQ(first.Wait(), 3) << Slurp(cli_.File("err.txt"));
    portal_->ClearFaults();
    const std::string stopped = Slurp(cli_.File("shared.csv"));
    EXPECT_TRUE(expected.starts_with(stopped) && stopped.ends_with("\r\n"));
    const ProgramResult resumed = cli_.Run(Args("shared.csv", true));
    EXPECT_EQ(resumed.ExitCode, 0) << resumed.Errors;
    EXPECT_TRUE(Slurp(cli_.File("shared.csv")) == expected);
}

TEST_F(CliResume, ASalonThatAlwaysFailsIsReportedAndAddedByAResumeOnceThePortalIsHealthy) {
    ASSERT_EQ(cli_.Run(Args("whole.csv", false)).ExitCode, 0);
    const std::vector<std::string> whole = SplitLines(Slurp(cli_.File("whole.csv")));
    ASSERT_EQ(whole.size(), 20u);
    // The fourth salon's page answers 503 to every attempt.
    const std::string& fourth = whole[4];
    const std::size_t urlAt = fourth.rfind(",\"") + 2;
    const std::string url = fourth.substr(urlAt, fourth.size() - urlAt - 1);
    const std::string target = url.substr(portal_->Base().size());
    portal_->SetFault(target, "status:503");
    const std::size_t before = portal_->Requests().size();
    const ProgramResult failed = cli_.Run(Args("flaky.csv", false));
    portal_->ClearFaults();

    EXPECT_EQ(failed.ExitCode, 7) << failed.Errors;
    std::vector<std::string> expected = whole;
    expected.erase(expected.begin() + 4);
    EXPECT_EQ(SplitLines(Slurp(cli_.File("flaky.csv"))), expected);
    const std::vector<std::string> targets = TargetsSince(before);
    // Tried 3 more times, and once more (with its retries) at the end of the run.
    EXPECT_EQ(std::count(targets.begin(), targets.end(), target), 8);
    const std::vector<std::string> report = SplitLines(Slurp(cli_.File("flaky.csv.failed.tsv")));
    ASSERT_EQ(report.size(), 2u);
    EXPECT_TRUE(
        report[1].ends_with("\t詳細\t" + url + "\tサイトがエラーを返しました（HTTP 503）\t4"))
        << report[1];
    EXPECT_NE(failed.Errors.find("読み込めなかったページ: 1件"), std::string::npos);

    // Once the portal is healthy, a resume adds the missing salon at the end.
    const ProgramResult resumed = cli_.Run(Args("flaky.csv", true));
    EXPECT_EQ(resumed.ExitCode, 0) << resumed.Errors;
    expected.push_back(fourth);
    EXPECT_EQ(SplitLines(Slurp(cli_.File("flaky.csv"))), expected);
    EXPECT_FALSE(std::filesystem::exists(cli_.File("flaky.csv.failed.tsv")));
}

TEST_F(CliResume, ASalonReadOnItsSecondTryIsAppendedAndTheRunEndsNormally) {
    ASSERT_EQ(cli_.Run(Args("whole.csv", false)).ExitCode, 0);
    const std::vector<std::string> whole = SplitLines(Slurp(cli_.File("whole.csv")));
    ASSERT_EQ(whole.size(), 20u);
    // The fourth salon's page fails all four attempts of the walk, then answers.
    const std::string& fourth = whole[4];
    const std::size_t urlAt = fourth.rfind(",\"") + 2;
    const std::string target =
        fourth.substr(urlAt, fourth.size() - urlAt - 1).substr(portal_->Base().size());
    portal_->SetFault(target, "flaky:4:503");
    const ProgramResult run = cli_.Run(Args("late.csv", false));
    portal_->ClearFaults();

    EXPECT_EQ(run.ExitCode, 0) << run.Errors;
    std::vector<std::string> expected = whole;
    expected.erase(expected.begin() + 4);
    expected.push_back(fourth);  // appended, as a resume appends it
    EXPECT_EQ(SplitLines(Slurp(cli_.File("late.csv"))), expected);
    EXPECT_FALSE(std::filesystem::exists(cli_.File("late.csv.failed.tsv")));
    EXPECT_NE(run.Errors.find("\n失敗したページを再取得しています (1/1) "), std::string::npos)
        << run.Errors;
    EXPECT_NE(run.Errors.find("読み込めなかったページ: 0件"), std::string::npos) << run.Errors;
}

TEST_F(CliResume, AResumeKeepsTheReportLinesOfPagesItDoesNotReadAgain) {
    const std::size_t before = portal_->Requests().size();
    ASSERT_EQ(cli_.Run(Args("whole.csv", false)).ExitCode, 0);
    std::string telephone;
    for (const std::string& target : TargetsSince(before))
        if (telephone.empty() && target.ends_with("/tel/")) telephone = target;
    ASSERT_FALSE(telephone.empty());
    // The telephone page answers 404: the salon's record is kept with an empty
    // telephone, and the page is reported.
    portal_->SetFault(telephone, "status-404");
    const ProgramResult first = cli_.Run(Args("tel.csv", false));
    portal_->ClearFaults();
    EXPECT_EQ(first.ExitCode, 7) << first.Errors;
    const std::string file = Slurp(cli_.File("tel.csv"));
    const std::string report = Slurp(cli_.File("tel.csv.failed.tsv"));
    const std::vector<std::string> reportLines = SplitLines(report);
    ASSERT_EQ(reportLines.size(), 2u) << report;
    EXPECT_NE(reportLines[1].find("\t電話番号\t" + portal_->Url(telephone) + "\t"),
              std::string::npos);

    // Cut short after that salon's record, then resumed against a healthy portal.
    const std::string salon = portal_->Url(telephone.substr(0, telephone.size() - 4));
    const std::vector<std::string> lines = SplitLines(file);
    std::size_t kept = 0;
    while (kept < lines.size() && lines[kept].find("\"" + salon + "\"") == std::string::npos)
        ++kept;
    ASSERT_LT(kept + 1, lines.size()) << "the salon's record is the file's last";
    std::string part;
    for (std::size_t i = 0; i <= kept; ++i) part += lines[i] + "\r\n";
    WriteFile(cli_.File("tel.csv"), part);
    const ProgramResult resumed = cli_.Run(Args("tel.csv", true));

    // The salon is not read again, so its line stays: the telephone is still missing.
    EXPECT_EQ(resumed.ExitCode, 7) << resumed.Errors;
    EXPECT_EQ(Slurp(cli_.File("tel.csv")), file);
    EXPECT_EQ(Slurp(cli_.File("tel.csv.failed.tsv")), report);
    EXPECT_NE(resumed.Errors.find("読み込めなかったページ: 1件"), std::string::npos)
        << resumed.Errors;
}

TEST_F(CliResume, ARunRefusedForItsOutputLeavesTheEarlierReport) {
    // The output cannot be created (it leads into a folder that is not there),
    // while the report beside it could be removed.
    WriteFile(cli_.File("gone.csv.failed.tsv"), "earlier report\r\n");
    std::filesystem::create_symlink(cli_.File("missing/gone.csv"), cli_.File("gone.csv"));
    const std::size_t before = portal_->Requests().size();
    for (bool resume : {false, true}) {
        const ProgramResult result = cli_.Run(Args("gone.csv", resume));
        EXPECT_EQ(result.ExitCode, 5) << result.Errors;
        EXPECT_EQ(Slurp(cli_.File("gone.csv.failed.tsv")), "earlier report\r\n");
    }
    EXPECT_EQ(portal_->Requests().size(), before);
}

TEST_F(CliResume, APortalThatNoLongerAnswersStopsTheRunAfterItsSixthCoolDown) {
    const std::string closed = "https://127.0.0.1:" + std::to_string(SamplePortal::ClosedPort());
    // Every category of every prefecture: 282 listing pages, were they all tried.
    const ProgramResult result =
        cli_.Run({"-c", "all", "-a", "all", "-o", cli_.File("gone.csv"), "--main-site", closed,
                  "--clinic-site", closed, "--ca-file", portal_->CaFile()});
    EXPECT_EQ(result.ExitCode, 4) << result.Errors;
    EXPECT_EQ(Slurp(cli_.File("gone.csv")), CsvHeaderLine() + "\r\n");
    // Five listing pages, then one after each of the six cool-downs.
    const std::vector<std::string> report = SplitLines(Slurp(cli_.File("gone.csv.failed.tsv")));
    ASSERT_EQ(report.size(), 12u);
    EXPECT_NE(report[11].find("\tヘアサロン\t埼玉県\t一覧\t" + closed + "/pre11/\t"),
              std::string::npos)
        << report[11];
    EXPECT_NE(result.Errors.find(
                  "読み込めなかったページ: 11件（一覧: " + cli_.File("gone.csv.failed.tsv") + "）"),
              std::string::npos)
        << result.Errors;
}

}  // namespace
}  // namespace kel

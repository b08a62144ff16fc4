// Whole runs of kelmora-cli against hostile pages of the sample portal (pages of
// nothing but line ends or tag ends, a search page of 80,000 salons) and under
// local faults (a full disk under the page file, a read-only data folder, a
// named pipe as the output, a stop signal in the first moments). Each run must
// end within its deadline with the right exit code, a whole CSV file (or none),
// and the records the fault did not touch byte for byte as without it.
//
// The local faults need a private mount namespace (unshare -m): a small tmpfs
// over db/ stands in for a full disk and a read-only bind mount for a data
// folder owned by someone else, which works for root as well.
// CTest labels: linux_only
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "support/built_database.h"
#include "support/cli_install.h"
#include "support/environment.h"
#include "support/sample_portal.h"
#include "support/strict_csv.h"
#include "support/temp_dir.h"

namespace kel {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

enum Exit {
    Written = 0,
    NothingFound = 1,
    Cancelled = 3,
    OutputFile = 5,
    RunFailed = 6,
    PagesMissing = 7
};

const std::string SiteRoot = KELMORA_SAMPLE_SITE_DIR;

struct Outcome {
    int ExitCode = -1;
    bool TimedOut = false;
    std::string Errors;
};

// The shortened pauses for the loopback portal, set before any program starts.
class LoopbackPauses : public ::testing::Environment {
public:
    void SetUp() override { test::SetEnvironment("KELMORA_TEST_PAUSE_MS", "0"); }
};
const auto* const environment = ::testing::AddGlobalTestEnvironment(new LoopbackPauses);

// kelmora-cli with its own db/, configured for one sample portal.
class Install {
public:
    explicit Install(const SamplePortal& portal) {
        WriteFile(cli_.File("db/config.ini"),
                  "[Site]\r\nMainSiteBase=" + portal.Base() +
                      "\r\nClinicSiteBase=" + portal.Base() + "\r\nCaFile=" + portal.CaFile() +
                      "\r\n[Database]\r\nPassword=" + Password() + "\r\n");
    }

    std::string File(const std::string& name) const { return cli_.File(name); }
    std::string DataFolder() const { return cli_.File("db"); }

    // Runs the program with `args`; `wrapper` (a command and its arguments)
    // goes before it. `whileRunning` gets the program to signal.
    Outcome Run(const std::vector<std::string>& args, std::vector<std::string> wrapper = {},
                const std::function<void(BackgroundProgram&)>& whileRunning = {}) const {
        std::string program = cli_.Program();
        if (!wrapper.empty()) {
            program = wrapper.front();
            wrapper.erase(wrapper.begin());
            wrapper.push_back(cli_.Program());
        }
        wrapper.insert(wrapper.end(), args.begin(), args.end());
        BackgroundProgram run(program, wrapper, "", cli_.File("out.log"), cli_.File("err.log"));
        if (whileRunning) whileRunning(run);
        Outcome outcome;
        outcome.ExitCode = run.WaitAtMost(120s, outcome.TimedOut);
        outcome.Errors = ReadFile(cli_.File("err.log")).value_or("");
        return outcome;
    }

    // The same inside a private mount namespace, after `mounts` (shell commands).
    Outcome RunMounted(const std::string& mounts, const std::vector<std::string>& args) const {
        return Run(args, {"/usr/bin/unshare", "-m", "/bin/sh", "-c",
                          "set -e; " + mounts + "; exec \"$@\"", "sh"});
    }

private:
    static std::string Password() { return test::BuiltDatabasePassword(); }

    CliInstall cli_;
};

test::StrictCsv WholeCsv(const std::string& path) {
    const test::StrictCsv csv = test::ReadStrictCsv(ReadFile(path).value_or(""));
    EXPECT_EQ(csv.Error, "") << path;
    return csv;
}

const std::vector<std::string> NailTokyo = {"-c", "ネイルサロン", "-a", "東京都"};
const std::vector<std::string> HairTokyo = {"-c", "ヘアサロン", "-a", "東京都"};

std::vector<std::string> With(std::vector<std::string> args, const std::string& output) {
    args.insert(args.end(), {"-o", output});
    return args;
}

// ---- Hostile pages ------------------------------------------------------------

struct PageCell {
    const char* Name;
    std::vector<std::string> Args;
    const char* Target;  // the page the portal replaces
    const char* Mode;
    int MiddleRecord;  // the record whose page it is; -1 for the listing
};

const PageCell PageCells[] = {
    {"NewlineBombAsNailDetail", NailTokyo, "/kr/slnH000113001/", "newline-bomb:16", 1},
    {"GtBombAsNailDetail", NailTokyo, "/kr/slnH000113001/", "gt-bomb:16", 1},
    {"NewlineBombAsHairDetail", HairTokyo, "/slnH000013001/", "newline-bomb:16", 1},
    {"GtBombAsHairDetail", HairTokyo, "/slnH000013001/", "gt-bomb:16", 1},
    {"NewlineBombAsListing", NailTokyo, "/g-nail/pre13/", "newline-bomb:16", -1},
    {"GtBombAsListing", HairTokyo, "/pre13/", "gt-bomb:16", -1},
};

// CTest labels of HostilePages: long
class HostilePages : public ::testing::TestWithParam<PageCell> {};

TEST_P(HostilePages, RunEndsWithAWholeFileAndEveryUntouchedRecord) {
    const PageCell& cell = GetParam();
    SamplePortal portal(SiteRoot);
    const Install cli(portal);
    const Outcome clean = cli.Run(With(cell.Args, cli.File("clean.csv")));
    ASSERT_EQ(clean.ExitCode, Written) << clean.Errors;
    const test::StrictCsv baseline = WholeCsv(cli.File("clean.csv"));
    ASSERT_EQ(baseline.Records.size(), 3u);

    portal.SetFault(cell.Target, cell.Mode);
    const Outcome run = cli.Run(With(cell.Args, cli.File("out.csv")));
    ASSERT_FALSE(run.TimedOut);
    const test::StrictCsv csv = WholeCsv(cli.File("out.csv"));
    // A bomb is no listing (it has no count line) and no salon's page: it is
    // reported, tried once more at the end, and the run ends with pages missing.
    EXPECT_EQ(run.ExitCode, PagesMissing) << run.Errors;
    const std::string report = ReadFile(cli.File("out.csv.failed.tsv")).value_or("");
    if (cell.MiddleRecord < 0) {
        EXPECT_TRUE(csv.Records.empty());
        EXPECT_NE(
            report.find("\t" + portal.Url(cell.Target) + "\t一覧ページとして読めませんでした"),
            std::string::npos)
            << report;
        return;
    }
    // The salon is reported instead of written, nothing more.
    ASSERT_EQ(csv.Records.size(), 2u);
    EXPECT_EQ(csv.Lines[0], baseline.Lines[0]);
    EXPECT_EQ(csv.Lines[1], baseline.Lines[2]);
    EXPECT_NE(report.find("\t" + portal.Url(cell.Target) + "\t店舗ページとして読めませんでした"),
              std::string::npos)
        << report;
}

INSTANTIATE_TEST_SUITE_P(Matrix, HostilePages, ::testing::ValuesIn(PageCells),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(HostileSearch, EightyThousandSalonsAreCollectedAtOnceAndAStopEndsTheRun) {
    SamplePortal portal(SiteRoot);
    const Install cli(portal);
    portal.SetFault("/CSP/bt/salonSearch/search/", "many-links:80000");
    const Outcome run =
        cli.Run({"-m", "new", "-c", "ヘアサロン", "-a", "関東エリア", "-o", cli.File("out.csv")},
                {}, [&](BackgroundProgram& program) {
                    // Once the salons are being handed over, the search page is behind.
                    for (int wait = 0; wait < 6000 && portal.Requests().size() < 5; ++wait)
                        std::this_thread::sleep_for(10ms);
                    program.Signal(SIGINT);
                });
    ASSERT_FALSE(run.TimedOut);
    EXPECT_EQ(run.ExitCode, Cancelled) << run.Errors;
    // None of those salons has a page on this portal: the file stays whole with no
    // record, and the report names the salons asked for before the stop, in order.
    const test::StrictCsv csv = WholeCsv(cli.File("out.csv"));
    EXPECT_TRUE(csv.Records.empty());
    const std::string report = ReadFile(cli.File("out.csv") + ".failed.tsv").value_or("");
    EXPECT_NE(report.find(portal.Url("/slnH000000000/")), std::string::npos);
    EXPECT_EQ(report.find(portal.Url("/slnH000079999/")), std::string::npos);
}

// ---- Local faults -------------------------------------------------------------

// A tmpfs of `kilobytes` over db/, holding the configuration and (bound in from
// outside) the postal database: every page written there fills it.
std::string SmallDiskOverDataFolder(const Install& cli, int kilobytes) {
    const std::string db = cli.DataFolder();
    const std::string saved = cli.File("saved-db");
    fs::create_directory(saved);
    for (const char* file : {"config.ini", "kel_data.db"})
        fs::copy_file(db + "/" + file, saved + "/" + file);
    return "mount -t tmpfs -o size=" + std::to_string(kilobytes) + "k tmpfs '" + db + "'; cp '" +
           saved + "/config.ini' '" + db + "/'; touch '" + db + "/kel_data.db'; mount --bind '" +
           saved + "/kel_data.db' '" + db + "/kel_data.db'";
}

TEST(LocalFaults, PageFileOnAFullDiskStopsTheRunWithNoRecordFromAnUnsavedPage) {
    // The listing page fits, the first detail page does not. With the output on
    // another disk the run fails (6); on the same disk it is the output's (5).
    struct Case {
        const char* name;
        int kilobytes;
        bool outputOnTheSameDisk;
        int exitCode;
    };
    const Case cases[] = {{"output elsewhere", 8, false, RunFailed},
                          {"output on the same disk", 12, true, OutputFile}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SamplePortal portal(SiteRoot);
        const Install cli(portal);
        const std::string output =
            c.outputOnTheSameDisk ? cli.File("db/out.csv") : cli.File("out.csv");
        const Outcome run =
            cli.RunMounted(SmallDiskOverDataFolder(cli, c.kilobytes), With(NailTokyo, output));
        ASSERT_FALSE(run.TimedOut);
        EXPECT_EQ(run.ExitCode, c.exitCode) << run.Errors;
        EXPECT_NE(run.Errors.find("「" + cli.DataFolder() + "」"), std::string::npos) << run.Errors;
        EXPECT_NE(run.Errors.find("ディスクの空き容量が不足しています"), std::string::npos);
        EXPECT_EQ(run.Errors.find("保存しました"), std::string::npos);
        if (!c.outputOnTheSameDisk) {
            const test::StrictCsv csv = WholeCsv(output);
            EXPECT_TRUE(csv.Records.empty());  // the first salon's page was never saved whole
        }
        // The run stopped at the first detail page: nothing further was asked for.
        EXPECT_EQ(portal.Requests().size(), 2u);
    }
}

TEST(LocalFaults, FailureReportOnAFullDiskHoldsOnlyWholeLines) {
    // Every page answers 404: 282 listing pages for the report, on a disk that
    // takes the output's header and a few dozen report lines.
    SamplePortal portal(SiteRoot);
    const Install cli(portal);
    portal.SetFault("*", "status-404");
    const std::string disk = cli.File("disk");
    const std::string copy = cli.File("copy");
    fs::create_directory(disk);
    fs::create_directory(copy);
    const Outcome run = cli.Run(
        With({"-c", "all", "-a", "all"}, disk + "/out.csv"),
        {"/usr/bin/unshare", "-m", "/bin/sh", "-c",
         "mount -t tmpfs -o size=16k tmpfs '" + disk + "' || exit 126; \"$@\"; code=$?; cp '" +
             disk + "'/* '" + copy + "/'; exit $code",
         "sh"});
    ASSERT_FALSE(run.TimedOut);
    EXPECT_EQ(run.ExitCode, PagesMissing) << run.Errors;
    EXPECT_NE(run.Errors.find("読み込めなかったページ: 282件"), std::string::npos) << run.Errors;
    EXPECT_TRUE(WholeCsv(copy + "/out.csv").Records.empty());

    const std::string report = ReadFile(copy + "/out.csv.failed.tsv").value_or("");
    ASSERT_FALSE(report.empty());
    ASSERT_TRUE(report.ends_with("\r\n"));
    std::size_t lines = 0;
    for (std::size_t at = 0, end; (end = report.find("\r\n", at)) != std::string::npos;
         at = end + 2, ++lines) {
        const std::string line = report.substr(at, end - at);
        EXPECT_EQ(std::count(line.begin(), line.end(), '\t'), 6) << line;
        if (lines > 0) {
            EXPECT_TRUE(line.ends_with("\t1")) << line;
        }
    }
    EXPECT_GT(lines, 1u);
    EXPECT_LT(lines, 283u);  // the disk did fill
    EXPECT_FALSE(fs::exists(copy + "/out.csv.failed.tsv.tmp"));
}

TEST(LocalFaults, ReadOnlyDataFolderIsNamedAndNothingIsHarvested) {
    SamplePortal portal(SiteRoot);
    const Install cli(portal);
    const std::string db = cli.DataFolder();
    const Outcome run = cli.RunMounted(
        "mount --bind '" + db + "' '" + db + "'; mount -o remount,bind,ro '" + db + "'",
        With(NailTokyo, cli.File("out.csv")));
    ASSERT_FALSE(run.TimedOut);
    EXPECT_EQ(run.ExitCode, RunFailed) << run.Errors;
    EXPECT_NE(run.Errors.find("データフォルダー「" + db + "」に書き込めない"), std::string::npos)
        << run.Errors;
    EXPECT_EQ(run.Errors.find("実行中"), std::string::npos);
    EXPECT_EQ(run.Errors.find("見つかりませんでした"), std::string::npos);
    EXPECT_TRUE(portal.Requests().empty());
}

TEST(LocalFaults, NamedPipeAsOutputIsRefusedBeforeTheRun) {
    SamplePortal portal(SiteRoot);
    const Install cli(portal);
    ASSERT_EQ(mkfifo(cli.File("out.csv").c_str(), 0600), 0);
    const Outcome run = cli.Run(With(NailTokyo, cli.File("out.csv")));
    ASSERT_FALSE(run.TimedOut);
    EXPECT_EQ(run.ExitCode, OutputFile) << run.Errors;
    EXPECT_NE(run.Errors.find("通常のファイルではありません"), std::string::npos) << run.Errors;
    EXPECT_TRUE(fs::is_fifo(cli.File("out.csv")));
    EXPECT_TRUE(portal.Requests().empty());
}

// Whether the program has `path` open.
bool HasOpen(pid_t pid, const fs::path& path) {
    std::error_code error;
    for (const fs::directory_entry& fd :
         fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error))
        if (fs::read_symlink(fd.path(), error) == path) return true;
    return false;
}

// A write lock over a whole file, as a program rewriting it would hold: a reader
// of the database waits for it (up to its busy timeout).
class WriteLock {
public:
    explicit WriteLock(const std::string& path) : fd_(::open(path.c_str(), O_RDWR | O_CLOEXEC)) {
        struct flock whole {};
        whole.l_type = F_WRLCK;
        whole.l_whence = SEEK_SET;  // from 0 with no length: the whole file
        held_ = fd_ >= 0 && ::fcntl(fd_, F_SETLK, &whole) == 0;
    }
    ~WriteLock() { Release(); }
    WriteLock(const WriteLock&) = delete;
    WriteLock& operator=(const WriteLock&) = delete;
    bool Held() const { return held_; }
    void Release() {
        if (fd_ >= 0) ::close(fd_);  // closing drops the lock
        fd_ = -1;
    }

private:
    int fd_;
    bool held_ = false;
};

// Whether the program has blocked `signal` (its first act in main).
bool HasBlocked(pid_t pid, int signal) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("SigBlk:"))
            return (std::stoull(line.substr(7), nullptr, 16) >> (signal - 1)) & 1;
    return false;
}

// Polls `condition` every 0.1 ms for up to `seconds`; whether it came true.
bool WaitUntil(const std::function<bool()>& condition, int seconds) {
    for (int wait = 0; wait < seconds * 10000; ++wait) {
        if (condition()) return true;
        std::this_thread::sleep_for(100us);
    }
    return condition();
}

// A harvest whose start-up check of the postal database is held (the file
// locked for writing) until `signal` has been sent, at the moment `ready` waits
// for: however loaded the machine, the run cannot be over before the signal.
// With `inheritedIgnored`, SIGINT comes inherited as ignored, as in a script's
// background job. The signal must not be lost: the run ends as a normal stop,
// with a whole file or none.
void StopWhileStarting(const Install& cli, int signal, bool inheritedIgnored,
                       const std::function<bool(pid_t)>& ready) {
    SCOPED_TRACE("signal " + std::to_string(signal) + (inheritedIgnored ? ", SIGINT ignored" : ""));
    fs::remove(cli.File("out.csv"));
    WriteLock lock(cli.File("db/kel_data.db"));
    ASSERT_TRUE(lock.Held());
    struct sigaction previous {};
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    if (inheritedIgnored) sigaction(SIGINT, &ignore, &previous);
    bool came = false;
    const Outcome run =
        cli.Run(With(NailTokyo, cli.File("out.csv")), {}, [&](BackgroundProgram& p) {
            if (inheritedIgnored) sigaction(SIGINT, &previous, nullptr);
            came = ready(p.Pid());
            p.Signal(signal);
            lock.Release();
        });
    ASSERT_TRUE(came) << "the program never got to the moment of the signal";
    ASSERT_FALSE(run.TimedOut);
    EXPECT_EQ(run.ExitCode, Cancelled) << run.Errors;
    if (fs::exists(cli.File("out.csv"))) WholeCsv(cli.File("out.csv"));
}

// Counted from the moment main has run its first line, which blocks the signals.
TEST(LocalFaults, StopSignalInTheFirstMomentsIsANormalStop) {
    SamplePortal portal(SiteRoot);
    const Install cli(portal);
    for (const int delayMs : {0, 10, 30, 60})
        for (const int signal : {SIGINT, SIGTERM})
            for (const bool inheritedIgnored : {false, true}) {
                SCOPED_TRACE(std::to_string(delayMs) + " ms");
                StopWhileStarting(cli, signal, inheritedIgnored, [&](pid_t pid) {
                    const bool blocked = WaitUntil([&] { return HasBlocked(pid, signal); }, 2);
                    std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
                    return blocked;
                });
            }
}

// The rows above start counting once the program shows the signals blocked,
// which its stop handling does as well. Here the signal comes at a point that
// proves main has run without presupposing the block: the program holds the
// postal database open at its start-up check, before its stop handling starts.
TEST(LocalFaults, StopSignalWhileTheProgramStartsIsANormalStop) {
    SamplePortal portal(SiteRoot);
    const Install cli(portal);
    const fs::path database = fs::canonical(cli.File("db/kel_data.db"));
    for (const int signal : {SIGINT, SIGTERM})
        for (const bool inheritedIgnored : {false, true})
            StopWhileStarting(cli, signal, inheritedIgnored, [&](pid_t pid) {
                return WaitUntil([&] { return HasOpen(pid, database); }, 4);
            });
}

}  // namespace
}  // namespace kel

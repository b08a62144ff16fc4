// Whole runs under faults. Each cell runs kelmora-cli from its own folder (with
// its own db/) against the sample portal with the fault (the run without it is
// made once per suite), and checks afterwards: the run ended within its deadline,
// the exit code, the CSV file is whole (header, then only complete lines of 23
// quoted fields ending in CR LF), the records not touched by the fault are byte
// for byte those of the run without it, and the page file is gone. The stop request is moved
// through every stage of an in-memory run at the engine level.
// CTest labels: threads linux_only

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "common/text.h"
#include "postal/cipher_database.h"
#include "support/built_database.h"
#include "support/environment.h"
#include "support/harvest_fakes.h"
#include "support/read_only_folder.h"
#include "support/sample_portal.h"
#include "support/strict_csv.h"
#include "support/temp_dir.h"

namespace kel {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const std::string SiteRoot = KELMORA_SAMPLE_SITE_DIR;
// The nail listing of Tokyo links three salons; the middle one is where detail
// and telephone faults are put.
const std::string Listing = "/g-nail/pre13/";
const std::string FirstSalon = "/kr/slnH000234567/";
const std::string MiddleSalon = "/kr/slnH000113001/";
const std::string MiddleTel = "/kr/slnH000113001/tel/";
const std::vector<std::string> NailTokyo = {"-c", "ネイルサロン", "-a", "東京都"};

enum Exit {
    Written = 0,
    NothingFound = 1,
    Usage = 2,
    Unreachable = 4,
    OutputFile = 5,
    RunFailed = 6,
    PagesMissing = 7
};

struct RunResult {
    int ExitCode = -1;  // -1: killed at the deadline or ended by a signal
    bool TimedOut = false;
    std::string Errors;  // standard error and standard output
};

std::string Slurp(const std::string& path) { return ReadFile(path).value_or(""); }

// What a run is confined by, as stand-ins for faults of the machine.
struct Confinement {
    std::optional<rlim_t> FileSizeLimit;  // a full disk
    // A folder the run may not write to. Its permissions say so to other users;
    // root, which writes past them, gets it mounted read-only in a private mount
    // namespace instead.
    std::string ReadOnlyFolder;
};

// Hard-links (or copies) `from` to `to`: every cell gets its own program folder.
void LinkOrCopy(const std::string& from, const std::string& to) {
    std::error_code error;
    fs::create_hard_link(from, to, error);
    if (error) fs::copy_file(from, to, fs::copy_options::overwrite_existing);
}

// kelmora-cli in a folder of its own, configured for one sample portal.
class CliFolder {
public:
    explicit CliFolder(const std::string& portalBase, const std::string& caFile) {
        fs::create_directories(dir_.File("db"));
        LinkOrCopy(KELMORA_BIN_DIR "/kelmora-cli", Program());
        LinkOrCopy(KELMORA_BIN_DIR "/db/kel_data.db", Database());
        WriteFile(Config(), "[Site]\r\nMainSiteBase=" + portalBase +
                                "\r\nClinicSiteBase=" + portalBase + "\r\nCaFile=" + caFile +
                                "\r\n[Database]\r\nPassword=" + Password() + "\r\n");
    }

    std::string Program() const { return dir_.File("kelmora-cli"); }
    std::string Database() const { return dir_.File("db/kel_data.db"); }
    std::string Config() const { return dir_.File("db/config.ini"); }
    std::string PageFile() const { return dir_.File("db/tmp.dat"); }
    std::string File(const std::string& name) const { return dir_.File(name); }

    // The password the build's database was made with.
    static std::string Password() { return test::BuiltDatabasePassword(); }

    // Runs the program with `args`, confined as `confine` says.
    RunResult Run(std::vector<std::string> args, const Confinement& confine = {},
                  std::chrono::seconds deadline = std::chrono::seconds(90)) const {
        const std::string log = dir_.File("run.log");
        std::vector<char*> argv{const_cast<char*>("kelmora-cli")};
        for (std::string& arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);
        const std::string program = Program();

        const pid_t pid = fork();
        if (pid == 0) {
            const int in = open("/dev/null", O_RDONLY);
            const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            dup2(in, 0);
            dup2(out, 1);
            dup2(out, 2);
            if (confine.FileSizeLimit) {
                signal(SIGXFSZ, SIG_IGN);  // writes past the limit fail with EFBIG instead
                const rlimit limit{*confine.FileSizeLimit, *confine.FileSizeLimit};
                setrlimit(RLIMIT_FSIZE, &limit);
            }
            if (!confine.ReadOnlyFolder.empty() && geteuid() == 0 &&
                !test::MountReadOnly(confine.ReadOnlyFolder))
                _exit(126);
            execv(program.c_str(), argv.data());
            _exit(127);
        }
        RunResult result;
        const auto end = Clock::now() + deadline;
        int status = 0;
        while (waitpid(pid, &status, WNOHANG) == 0) {
            if (Clock::now() > end) {
                kill(pid, SIGKILL);
                waitpid(pid, &status, 0);
                result.TimedOut = true;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        if (!result.TimedOut && WIFEXITED(status)) result.ExitCode = WEXITSTATUS(status);
        result.Errors = Slurp(log);
        return result;
    }

    // A harvest run into `output` (a name in this folder).
    RunResult Harvest(const std::string& output, std::vector<std::string> extra = {},
                      const Confinement& confine = {}) const {
        std::vector<std::string> args = NailTokyo;
        args.insert(args.end(), {"-o", File(output)});
        args.insert(args.end(), extra.begin(), extra.end());
        return Run(args, confine);
    }

private:
    TempDir dir_;
};

// Shortened waits for loopback URLs only; set before any program starts.
class FaultEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        test::SetEnvironment("KELMORA_TEST_PAUSE_MS", "0");
        test::SetEnvironment("KELMORA_TEST_STALL_SECONDS", "1");
        test::SetEnvironment("KELMORA_TEST_RETRY_WAIT_MS", "0");
        // A postal database locked by a writer is reported after 0.1 s instead of 5.
        test::SetEnvironment("KELMORA_TEST_BUSY_WAIT_MS", "100");
    }
};
const auto* const environment = ::testing::AddGlobalTestEnvironment(new FaultEnvironment);

// Checks the file is whole and returns its records.
test::StrictCsv WholeCsv(const std::string& path) {
    const test::StrictCsv csv = test::ReadStrictCsv(Slurp(path));
    EXPECT_EQ(csv.Error, "") << path;
    return csv;
}

// ---- Network and page faults -------------------------------------------------

// A page made hostile in the copied site folder, as the portal then serves it.
enum class Rewrite { None, InvalidUtf8, EmojiEveryLine, OneFiveMegabyteLine };

struct Fault {
    const char* Name;
    // A sample portal fault mode; "refused" goes to a closed port, "expired" and
    // "wrong-host" to the portal's listeners with those certificates.
    const char* Mode;
    Rewrite Page = Rewrite::None;
};

const Fault Faults[] = {
    {"Refused", "refused"},
    {"ClosedMidBody", "close-mid-body"},
    {"StalledPastTimeout", "stall"},
    {"DripOfTwoBytesASecond", "drip:2"},
    {"FailsTwiceThenAnswers", "flaky:2:503"},
    {"Status404", "status-404"},
    {"Status500", "status-500"},
    {"RedirectLoop", "redirect-loop"},
    {"RedirectHttpsToHttp", "downgrade"},
    {"ExpiredCertificate", "expired"},
    {"WrongHostCertificate", "wrong-host"},
    {"Body20MB", "huge:20"},
    {"BinaryBody", "binary"},
    {"InvalidUtf8", "", Rewrite::InvalidUtf8},
    {"EmojiOnEveryLine", "", Rewrite::EmojiEveryLine},
    {"OneFiveMegabyteLine", "", Rewrite::OneFiveMegabyteLine},
};

enum class Place { Listing, Detail, Telephone };

struct FaultCell {
    Place Where;
    Fault What;
};

void PrintTo(const FaultCell& cell, std::ostream* out) { *out << cell.What.Name; }

std::string CellName(const ::testing::TestParamInfo<FaultCell>& info) {
    return info.param.What.Name;
}

// The cells of one place: each place is a suite of its own, so that the three run
// side by side (most of a cell's time is spent waiting out a stalled or dripping
// page).
std::vector<FaultCell> CellsAt(Place where) {
    std::vector<FaultCell> cells;
    for (const Fault& what : Faults) cells.push_back({where, what});
    return cells;
}

std::string RewritePage(const std::string& page, Rewrite how) {
    std::string out;
    // Broken sequences: a lead byte without its trail, a lone trail byte, a byte
    // never used in UTF-8, an over-long form and a cut-off three-byte character.
    const std::string broken = "\xc3\x28\x80\xff\xc0\xaf\xe3\x81";
    const std::string emoji =
        "\xF0\x9F\x98\x80\xF0\x9F\x92\x87\xE2\x80\x8D\xE2\x99\x80\xEF\xB8\x8F";
    switch (how) {
        case Rewrite::None:
            return page;
        case Rewrite::InvalidUtf8:
        case Rewrite::EmojiEveryLine:
            for (char c : page) {
                if (c == '\n') out += how == Rewrite::InvalidUtf8 ? broken : emoji;
                out += c;
            }
            return out;
        case Rewrite::OneFiveMegabyteLine:
            for (char c : page) out += c == '\n' || c == '\r' ? ' ' : c;
            out += "<!--";
            out.append(5 * 1024 * 1024 - out.size() - 3, 'x');
            return out + "-->";
    }
    return page;
}

// CTest labels of NetworkFaults: long
// The cells of a place share one portal (with its listeners behind bad
// certificates), serving a copy of the site in which a cell may rewrite a page,
// and the run without faults that every cell compares with, made once per place.
// Each cell clears its fault and puts its page back when it ends.
class NetworkFaults : public ::testing::TestWithParam<FaultCell> {
protected:
    static void SetUpTestSuite() {
        site_ = std::make_unique<TempDir>();
        fs::copy(SiteRoot, site_->Path(), fs::copy_options::recursive);
        portal_ = std::make_unique<SamplePortal>(site_->Path(),
                                                 std::vector<std::string>{"--bad-certificates"});
        const CliFolder cli(portal_->Base(), portal_->CaFile());
        clean_ = cli.Harvest("clean.csv");
        baseline_ = test::ReadStrictCsv(Slurp(cli.File("clean.csv")));
    }
    static void TearDownTestSuite() {
        portal_.reset();
        site_.reset();
    }
    void TearDown() override {
        portal_->ClearFaults();
        if (!rewritten_.empty()) WriteFile(rewritten_, original_);
    }

    // Rewrites the page of `target` as `how` says, until the cell ends.
    void RewriteSitePage(const std::string& target, Rewrite how) {
        rewritten_ = site_->Path() + target + "index.html";
        original_ = Slurp(rewritten_);
        WriteFile(rewritten_, RewritePage(original_, how));
    }

    static inline std::unique_ptr<TempDir> site_;
    static inline std::unique_ptr<SamplePortal> portal_;
    static inline RunResult clean_;
    static inline test::StrictCsv baseline_;
    std::string rewritten_;
    std::string original_;
};

TEST_P(NetworkFaults, RunEndsWithAWholeFileAndEveryUntouchedRecord) {
    const FaultCell cell = GetParam();
    const std::string target = cell.Where == Place::Listing  ? Listing
                               : cell.Where == Place::Detail ? MiddleSalon
                                                             : MiddleTel;
    const std::string mode = cell.What.Mode;
    const bool certificate = mode == "expired" || mode == "wrong-host";
    SamplePortal& portal = *portal_;
    CliFolder cli(portal.Base(), portal.CaFile());

    ASSERT_EQ(clean_.ExitCode, Written) << clean_.Errors;
    const test::StrictCsv& baseline = baseline_;
    ASSERT_EQ(baseline.Error, "");
    ASSERT_EQ(baseline.Records.size(), 3u);
    ASSERT_EQ(baseline.Records[1][22], portal.Url(MiddleSalon));

    // Another server's base: a closed port, or the portal behind a bad certificate.
    const std::string elsewhere =
        mode == "refused"   ? "https://127.0.0.1:" + std::to_string(SamplePortal::ClosedPort())
        : mode == "expired" ? portal.ExpiredBase()
                            : portal.WrongHostBase();
    std::vector<std::string> extra;
    if (cell.What.Page != Rewrite::None) {
        RewriteSitePage(target, cell.What.Page);
    } else if (mode == "refused" || certificate) {
        if (cell.Where == Place::Listing)
            extra = {"--main-site", elsewhere};
        else
            portal.SetFault(target, "redirect:" + elsewhere + target);
    } else {
        portal.SetFault(target, mode);
    }

    const RunResult run = cli.Harvest("out.csv", extra);
    ASSERT_FALSE(run.TimedOut) << "the run did not end";
    const test::StrictCsv csv = WholeCsv(cli.File("out.csv"));
    EXPECT_FALSE(fs::exists(cli.PageFile()));

    if (certificate && cell.Where == Place::Listing) {
        // No page of a site that cannot be verified is read: the run stops, says
        // why, and keeps the records written before.
        EXPECT_EQ(run.ExitCode, RunFailed) << run.Errors;
        EXPECT_NE(run.Errors.find("サイトの証明書を確認できませんでした"), std::string::npos)
            << run.Errors;
        EXPECT_TRUE(csv.Records.empty());
        return;
    }
    // A salon's page redirected to another server (another port, a host behind
    // a bad certificate) is not followed there: the page is the salon's own
    // failure, reported, and the run goes on.
    const bool offPortal = cell.Where != Place::Listing && (mode == "refused" || certificate);
    if (offPortal) {
        EXPECT_EQ(portal.BadCertificateConnections(), 0);
        EXPECT_NE(Slurp(cli.File("out.csv.failed.tsv")).find("ポータル外へのリダイレクト"),
                  std::string::npos);
    }
    // How the faulty page ends after its attempts: read after all, unread with an
    // error that lasts, or unread with no response or a momentary error status
    // (tried once more at the end of the run, where it fails again).
    const bool lasting = mode == "status-404" || mode == "redirect-loop" || mode == "downgrade" ||
                         mode.starts_with("huge") || offPortal;
    const bool momentary = (mode == "refused" && !offPortal) || mode == "close-mid-body" ||
                           mode == "stall" || mode.starts_with("drip") || mode == "status-500";
    // A page read whole that is not what it should be (bytes that are no page,
    // a page on one line) is reported as unreadable: a detail or telephone page
    // then writes no record, and a listing page without its count line is no listing.
    const bool notThePage = mode == "binary" || cell.What.Page == Rewrite::OneFiveMegabyteLine;
    const bool notASalonPage = cell.Where != Place::Listing && notThePage;
    // A run that goes through with a page it could not read says so (7), also
    // when it found nothing else: an unread listing is not an empty one.
    const int unreadExit = lasting || momentary || notThePage ? PagesMissing : Written;
    if (cell.Where == Place::Listing) {
        // A page that fails for a moment is tried again, and broken bytes or emoji
        // in the listing do not hide its links.
        if (mode.starts_with("flaky") || cell.What.Page == Rewrite::InvalidUtf8 ||
            cell.What.Page == Rewrite::EmojiEveryLine) {
            EXPECT_EQ(run.ExitCode, Written) << run.Errors;
            EXPECT_EQ(csv.Lines, baseline.Lines);
        } else {
            // Nothing usable came (an error page is not the listing): no record,
            // and the run says why.
            EXPECT_EQ(run.ExitCode, !extra.empty()               ? Unreachable
                                    : unreadExit == PagesMissing ? PagesMissing
                                                                 : NothingFound)
                << run.Errors;
            EXPECT_TRUE(csv.Records.empty());
        }
        return;
    }
    EXPECT_EQ(run.ExitCode, unreadExit) << run.Errors;
    const std::string report = Slurp(cli.File("out.csv.failed.tsv"));
    if (lasting || momentary || notASalonPage) {
        EXPECT_NE(report.find("\t" + portal.Url(target) + "\t"), std::string::npos) << report;
    } else {
        EXPECT_FALSE(fs::exists(cli.File("out.csv.failed.tsv"))) << report;
    }
    if (momentary || notASalonPage || (lasting && cell.Where == Place::Detail)) {
        // The salon whose page could not be read writes no record (a resume
        // fetches it again); the salons before and after it are untouched.
        ASSERT_EQ(csv.Records.size(), 2u);
        EXPECT_EQ(csv.Lines[0], baseline.Lines[0]);
        EXPECT_EQ(csv.Lines[1], baseline.Lines[2]);
        return;
    }
    // A fault in one salon's pages costs at most that salon's values: its record is
    // still written, and the salons before and after it are untouched. A telephone
    // sub-page that answers with a lasting error leaves the telephone empty.
    ASSERT_EQ(csv.Records.size(), 3u);
    EXPECT_EQ(csv.Lines[0], baseline.Lines[0]);
    EXPECT_EQ(csv.Lines[2], baseline.Lines[2]);
    EXPECT_EQ(csv.Records[1][0], "slnH000113001");
    EXPECT_EQ(csv.Records[1][22], portal.Url(MiddleSalon));
    if (lasting || mode.starts_with("flaky")) {
        std::vector<std::string> expected = baseline.Records[1];
        if (lasting) expected[6].clear();
        EXPECT_EQ(csv.Records[1], expected);
    }
}

INSTANTIATE_TEST_SUITE_P(Listing, NetworkFaults, ::testing::ValuesIn(CellsAt(Place::Listing)),
                         CellName);
INSTANTIATE_TEST_SUITE_P(Detail, NetworkFaults, ::testing::ValuesIn(CellsAt(Place::Detail)),
                         CellName);
INSTANTIATE_TEST_SUITE_P(Telephone, NetworkFaults, ::testing::ValuesIn(CellsAt(Place::Telephone)),
                         CellName);

// ---- Output file, postal database and configuration faults -------------------

// What a cell changes before its run.
struct Arrangement {
    std::vector<std::string> Extra;  // after "-o FILE"
    std::string Output = "out.csv";
    Confinement Confine;
    SqliteConnection Lock;  // held for the whole run
};

enum class Leaves {
    NoFile,       // stopped up front: the output file was never created
    Untouched,    // the output path is not a file and stays so
    WholePrefix,  // a whole file holding the first records of a run without the fault
};

struct SetupCell {
    const char* Name;
    void (*Arrange)(const CliFolder&, Arrangement&);
    int ExitCode;
    Leaves Result;
};

void PrintTo(const SetupCell& cell, std::ostream* out) { *out << cell.Name; }

std::string BinaryBytes() {
    std::string bytes;
    for (int round = 0; round < 16; ++round)
        for (int value = 0; value < 256; ++value) bytes += static_cast<char>(value);
    return bytes;
}

std::string ConfigWith(const CliFolder& cli, const std::string& key, const std::string& value) {
    std::string config = Slurp(cli.Config());
    const size_t at = config.find(key + "=") + key.size() + 1;
    return config.replace(at, config.find("\r\n", at) - at, value);
}

const SetupCell SetupCells[] = {
    {"OutputPathIsAFolder",
     [](const CliFolder& cli, Arrangement&) { fs::create_directory(cli.File("out.csv")); },
     OutputFile, Leaves::Untouched},
    {"OutputFolderMissing", [](const CliFolder&, Arrangement& a) { a.Output = "missing/out.csv"; },
     OutputFile, Leaves::Untouched},
    {"OutputFolderReadOnly",
     [](const CliFolder& cli, Arrangement& a) {
         fs::create_directory(cli.File("locked"));
         fs::permissions(cli.File("locked"), fs::perms::owner_read | fs::perms::owner_exec);
         a.Confine.ReadOnlyFolder = cli.File("locked");
         a.Output = "locked/out.csv";
     },
     OutputFile, Leaves::Untouched},
    // Every category of Tokyo makes a file of several kilobytes; the limit lets
    // every page through but stops the file part-way, as a full disk would.
    {"DiskFillsPartWay",
     [](const CliFolder&, Arrangement& a) {
         a.Extra = {"-c", "all"};
         a.Confine.FileSizeLimit = 8 * 1024;
     },
     OutputFile, Leaves::WholePrefix},
    {"PostalDatabaseMissing",
     [](const CliFolder& cli, Arrangement&) { fs::remove(cli.Database()); }, Usage, Leaves::NoFile},
    {"PostalDatabaseWrongPassword",
     [](const CliFolder& cli, Arrangement&) {
         WriteFile(cli.Config(), ConfigWith(cli, "Password", "wrong"));
     },
     Usage, Leaves::NoFile},
    {"PostalDatabaseTruncated",
     [](const CliFolder& cli, Arrangement&) {
         const std::string whole = Slurp(cli.Database());
         fs::remove(cli.Database());
         WriteFile(cli.Database(), whole.substr(0, whole.size() / 2));
     },
     Usage, Leaves::NoFile},
    {"PostalDatabaseWithoutTable",
     [](const CliFolder& cli, Arrangement&) {
         fs::remove(cli.Database());
         std::string error;
         const SqliteConnection db =
             OpenKeyedDatabase(cli.Database(), CliFolder::Password(),
                               SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, error);
         ASSERT_TRUE(db) << error;
         ASSERT_EQ(
             sqlite3_exec(db.get(), "CREATE TABLE OTHER(Address TEXT)", nullptr, nullptr, nullptr),
             SQLITE_OK);
     },
     Usage, Leaves::NoFile},
    {"PostalDatabaseLockedByAWriter",
     [](const CliFolder& cli, Arrangement& a) {
         const std::string whole = Slurp(cli.Database());
         fs::remove(cli.Database());
         WriteFile(cli.Database(), whole);
         std::string error;
         a.Lock =
             OpenKeyedDatabase(cli.Database(), CliFolder::Password(), SQLITE_OPEN_READWRITE, error);
         ASSERT_TRUE(a.Lock) << error;
         ASSERT_EQ(sqlite3_exec(a.Lock.get(), "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr),
                   SQLITE_OK);
     },
     Usage, Leaves::NoFile},
    {"ConfigEmpty", [](const CliFolder& cli, Arrangement&) { WriteFile(cli.Config(), ""); }, Usage,
     Leaves::NoFile},
    {"ConfigBinary",
     [](const CliFolder& cli, Arrangement&) { WriteFile(cli.Config(), BinaryBytes()); }, Usage,
     Leaves::NoFile},
    {"ConfigVeryLongValues",
     [](const CliFolder& cli, Arrangement&) {
         const std::string longText(1024 * 1024, 'a');
         std::string config = ConfigWith(cli, "MainSiteBase", "https://" + longText);
         WriteFile(cli.Config(), config);
         WriteFile(cli.Config(), ConfigWith(cli, "Password", longText));
     },
     Usage, Leaves::NoFile},
    {"ConfigWithoutDatabaseSection",
     [](const CliFolder& cli, Arrangement&) {
         const std::string config = Slurp(cli.Config());
         WriteFile(cli.Config(), config.substr(0, config.find("[Database]")));
     },
     Usage, Leaves::NoFile},
    {"ConfigWithoutSiteSection",
     [](const CliFolder& cli, Arrangement&) {
         const std::string config = Slurp(cli.Config());
         WriteFile(cli.Config(), config.substr(config.find("[Database]")));
     },
     Usage, Leaves::NoFile},
};

class SetupFaults : public ::testing::TestWithParam<SetupCell> {};

TEST_P(SetupFaults, RunIsReportedAndLeavesNoBrokenFile) {
    const SetupCell& cell = GetParam();
    SamplePortal portal(SiteRoot);
    CliFolder cli(portal.Base(), portal.CaFile());
    Arrangement arrangement;
    cell.Arrange(cli, arrangement);
    ASSERT_FALSE(HasFatalFailure());

    const RunResult run = cli.Harvest(arrangement.Output, arrangement.Extra, arrangement.Confine);
    ASSERT_FALSE(run.TimedOut) << "the run did not end";
    EXPECT_EQ(run.ExitCode, cell.ExitCode) << run.Errors;
    EXPECT_FALSE(fs::exists(cli.PageFile()));
    const std::string output = cli.File(arrangement.Output);
    switch (cell.Result) {
        case Leaves::NoFile:
            EXPECT_FALSE(fs::exists(output));
            EXPECT_TRUE(portal.Requests().empty());
            break;
        case Leaves::Untouched:
            EXPECT_FALSE(fs::is_regular_file(output));
            EXPECT_TRUE(portal.Requests().empty());
            break;
        case Leaves::WholePrefix: {
            arrangement.Lock.reset();
            const RunResult clean = cli.Harvest("clean.csv", arrangement.Extra);
            ASSERT_EQ(clean.ExitCode, Written) << clean.Errors;
            const test::StrictCsv baseline = WholeCsv(cli.File("clean.csv"));
            const test::StrictCsv csv = WholeCsv(output);
            ASSERT_FALSE(csv.Records.empty());
            ASSERT_LT(csv.Records.size(), baseline.Records.size());
            for (size_t i = 0; i < csv.Lines.size(); ++i)
                EXPECT_EQ(csv.Lines[i], baseline.Lines[i]);
            break;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Matrix, SetupFaults, ::testing::ValuesIn(SetupCells),
                         [](const auto& info) { return std::string(info.param.Name); });

// ---- A stop request at many points of a run -----------------------------------

// The sample portal's pages, served from memory under both site bases.
void LoadSite(test::MemoryPageSource& pages) {
    const auto body = [](const fs::path& file) {
        std::string text = Slurp(file);
        for (const std::string placeholder : {"@@BASE@@", "@@HTTPBASE@@"})
            for (size_t at; (at = text.find(placeholder)) != std::string::npos;)
                text.replace(at, placeholder.size(), test::MainBase);
        return text;
    };
    const auto serve = [&](const std::string& target, const std::string& text) {
        pages.Bodies[test::MainBase + target] = text;
        pages.Bodies[test::ClinicBase + target] = text;
    };
    for (const auto& entry : fs::recursive_directory_iterator(SiteRoot)) {
        std::string target = "/" + entry.path().lexically_relative(SiteRoot).generic_string();
        if (!entry.is_regular_file() || !target.ends_with("/index.html")) continue;
        serve(target.substr(0, target.size() - 10), body(entry.path()));
    }
    // Search pages are found by their query (routes.tsv: target, tab, file).
    std::istringstream routes(Slurp(SiteRoot + "/routes.tsv"));
    for (std::string line; std::getline(routes, line);) {
        const size_t tab = line.find('\t');
        if (line.empty() || line[0] == '#' || tab == std::string::npos) continue;
        serve(line.substr(0, tab), body(SiteRoot + "/" + line.substr(tab + 1)));
    }
}

struct StoppedRun {
    std::vector<std::pair<std::string, PageKind>> Fetched;
    std::vector<std::string> Events;
    test::StrictCsv Csv;
    bool PageFileLeft = false;
};

// Every category in four prefectures and then the new listings of every region;
// `stopAt` is the index of the request during which the stop is asked for.
StoppedRun RunStoppedAt(int areaMode, std::optional<size_t> stopAt) {
    test::HarvestRig rig;
    LoadSite(*rig.Pages);
    size_t requests = 0;
    rig.Pages->OnFetch = [&](const std::string&, PageKind) {
        if (stopAt && requests++ == *stopAt) rig.Worker->RequestStop();
    };
    const std::vector<int> areas = areaMode == 0 ? std::vector<int>{0, 12, 26, 39}
                                                 : std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8};
    rig.Run(test::MakeSelection({0, 1, 2, 3, 4, 5}, areas, static_cast<AreaMode>(areaMode)));
    return {rig.Pages->Fetched(), rig.Front.Events(), WholeCsv(rig.OutputPath()),
            fs::exists(rig.PageFilePath())};
}

constexpr int StopPointsPerMode = 30;

class StopPoints : public ::testing::TestWithParam<std::tuple<int, int>> {};

// The run without a stop of each area mode, made once for all its stop points.
const StoppedRun& FullRun(int areaMode) {
    static std::map<int, StoppedRun> runs;
    const auto found = runs.find(areaMode);
    if (found != runs.end()) return found->second;
    return runs.emplace(areaMode, RunStoppedAt(areaMode, std::nullopt)).first->second;
}

TEST_P(StopPoints, RunEndsWithEveryRecordBeforeTheStop) {
    const auto [areaMode, point] = GetParam();
    const StoppedRun& full = FullRun(areaMode);
    ASSERT_GE(full.Fetched.size(), static_cast<size_t>(StopPointsPerMode));
    // Points spread over the whole sequence of requests: listing, detail and
    // telephone pages alike.
    const size_t stopAt = point * full.Fetched.size() / StopPointsPerMode;
    const StoppedRun run = RunStoppedAt(areaMode, stopAt);
    SCOPED_TRACE("stopped during request " + std::to_string(stopAt) + ": " +
                 full.Fetched[stopAt].first);

    // The end of the run is delivered, once, as the last thing.
    ASSERT_FALSE(run.Events.empty());
    EXPECT_EQ(run.Events.back(), "end");
    EXPECT_EQ(std::count(run.Events.begin(), run.Events.end(), "end"), 1);
    EXPECT_FALSE(run.PageFileLeft);

    // The same requests as the full run up to the stop; after it, nothing more than
    // the rest of the salon being read, and no further listing.
    ASSERT_LE(run.Fetched.size(), full.Fetched.size());
    ASSERT_GT(run.Fetched.size(), stopAt);
    for (size_t i = 0; i < run.Fetched.size(); ++i) EXPECT_EQ(run.Fetched[i], full.Fetched[i]);
    for (size_t i = stopAt + 1; i < run.Fetched.size(); ++i)
        EXPECT_NE(run.Fetched[i].second, PageKind::Listing) << run.Fetched[i].first;

    // One record per detail page asked for; all but the last as in the full run,
    // the last (read while the stop came) at least for the same salon.
    const auto details = std::count_if(run.Fetched.begin(), run.Fetched.end(),
                                       [](const auto& f) { return f.second == PageKind::Detail; });
    const std::vector<std::string>& lines = run.Csv.Lines;
    ASSERT_EQ(static_cast<long>(lines.size()), details);
    for (size_t i = 0; i + 1 < lines.size(); ++i) EXPECT_EQ(lines[i], full.Csv.Lines[i]);
    if (!lines.empty()) {
        const size_t last = lines.size() - 1;
        EXPECT_EQ(run.Csv.Records[last][0], full.Csv.Records[last][0]);
        EXPECT_EQ(run.Csv.Records[last][22], full.Csv.Records[last][22]);
    }
}

INSTANTIATE_TEST_SUITE_P(Matrix, StopPoints,
                         ::testing::Combine(::testing::Values(0, 1),
                                            ::testing::Range(0, StopPointsPerMode)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param) == 0 ? "AllStores"
                                                                             : "NewListings") +
                                    std::to_string(std::get<1>(info.param));
                         });

}  // namespace
}  // namespace kel

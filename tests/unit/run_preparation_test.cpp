// Preparing a run as both front ends do: the configuration, the data folder's
// run lock, then the output file's lock and the file to carry on from. A refused
// run leaves the output file as it was.
#include "harvest/run/run_preparation.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "harvest/output/output_file.h"
#include "harvest/output/output_lock.h"
#include "harvest/output/resume.h"
#include "harvest/run/run_lock.h"
#include "support/sample_portal.h"
#include "support/temp_dir.h"

namespace kel {
namespace {

// A record line as the output file writes it (ASCII, so the same in either encoding).
std::string Record(const std::string& url) {
    // A record has 23 values and the salon's address is the last, at index 22. Only the address
    // matters here; the rest are fillers.
    std::vector<std::string> values(23, "x");
    values[22] = url;
    return BuildCsvLine(values) + "\r\n";
}

const std::string ShiftJisFile = CsvFileStart(TextEncoding::ShiftJis) + Record("https://x/kr/a/");
const std::string Utf8File =
    CsvFileStart(TextEncoding::Utf8) + Record("https://x/kr/a/") + Record("https://x/kr/b/");

// Whose lock the test holds while the run is prepared.
enum class Held { Nothing, RunLock, OutputLock };

TEST(RunPreparation, TakesTheLocksAndReadsTheFileToCarryOnFrom) {
    using Kind = RunRefusal::Kind;
    struct Case {
        const char* name;
        std::optional<std::string> content;  // none: no such file
        bool resume;
        std::optional<TextEncoding> asked;
        Held held;
        std::optional<Kind> refused;
        TextEncoding encoding;  // when not refused
        int recordsKept;        // when not refused; -1: the file is written afresh
    };
    const Case cases[] = {
        {"new file",
         std::nullopt,
         false,
         std::nullopt,
         Held::Nothing,
         {},
         TextEncoding::ShiftJis,
         -1},
        {"new file in UTF-8",
         std::nullopt,
         false,
         TextEncoding::Utf8,
         Held::Nothing,
         {},
         TextEncoding::Utf8,
         -1},
        {"resume of a missing file starts afresh",
         std::nullopt,
         true,
         TextEncoding::Utf8,
         Held::Nothing,
         {},
         TextEncoding::Utf8,
         -1},
        {"file of ours replaced",
         ShiftJisFile,
         false,
         TextEncoding::Utf8,
         Held::Nothing,
         {},
         TextEncoding::Utf8,
         -1},
        {"resumable file",
         ShiftJisFile,
         true,
         std::nullopt,
         Held::Nothing,
         {},
         TextEncoding::ShiftJis,
         1},
        {"resumable file in its own encoding",
         Utf8File,
         true,
         std::nullopt,
         Held::Nothing,
         {},
         TextEncoding::Utf8,
         2},
        {"resumable file, its encoding asked",
         Utf8File,
         true,
         TextEncoding::Utf8,
         Held::Nothing,
         {},
         TextEncoding::Utf8,
         2},
        {"other encoding asked",
         Utf8File,
         true,
         TextEncoding::ShiftJis,
         Held::Nothing,
         Kind::Resume,
         {},
         {}},
        {"refused file",
         "name,address\r\n",
         true,
         std::nullopt,
         Held::Nothing,
         Kind::Resume,
         {},
         {}},
        {"run lock held",
         ShiftJisFile,
         true,
         std::nullopt,
         Held::RunLock,
         Kind::DataFolder,
         {},
         {}},
        {"run lock held, no file yet",
         std::nullopt,
         false,
         std::nullopt,
         Held::RunLock,
         Kind::DataFolder,
         {},
         {}},
        {"output lock held",
         ShiftJisFile,
         true,
         std::nullopt,
         Held::OutputLock,
         Kind::OutputBusy,
         {},
         {}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        TempDir dir;
        const std::string output = dir.File("out.csv"), pageFile = dir.File("tmp.dat");
        if (test.content) WriteFile(output, *test.content);
        const std::string earlierPage = "a page of the run that holds the data folder";
        WriteFile(pageFile, earlierPage);
        std::string ignored;
        RunError ignoredOutcome = RunError::None;
        const std::unique_ptr<FileLock> held =
            test.held == Held::RunLock      ? TakeRunLock("", pageFile, ignored)
            : test.held == Held::OutputLock ? TakeOutputLock(output, ignored, ignoredOutcome)
                                            : nullptr;
        ASSERT_EQ(held != nullptr, test.held != Held::Nothing);

        // The steps as a front end takes them, stopping at the first refusal.
        RunPreparation preparation(pageFile, "");
        std::optional<RunRefusal> refused = preparation.TakeDataFolder();
        if (!refused) refused = preparation.TakeOutput(output, test.resume, test.asked);

        ASSERT_EQ(refused.has_value(), test.refused.has_value()) << (refused ? refused->Text : "");
        if (refused) {
            EXPECT_EQ(refused->Reason, *test.refused);
            EXPECT_FALSE(refused->Text.empty());
            // Untouched: not even created when the data folder is another run's.
            EXPECT_EQ(ReadFile(output), test.content);
            EXPECT_EQ(ReadFile(pageFile), earlierPage);
            continue;
        }
        const RunSetup setup = preparation.TakeSetup();
        EXPECT_TRUE(setup.RunLock && setup.OutputLock);
        EXPECT_EQ(setup.OutputPath, output);
        EXPECT_EQ(setup.PageFilePath, pageFile);
        EXPECT_EQ(setup.Encoding, test.encoding);
        const bool appends = setup.Resume && setup.Resume->HasHeader;
        EXPECT_EQ(appends ? setup.Resume->Records : -1, test.recordsKept);
        // The lock creates a missing file but never truncates one.
        EXPECT_EQ(ReadFile(output).value_or("(none)"), test.content.value_or(""));
    }
}

TEST(RunPreparation, RefusalsSayWhatTheEngineSays) {
    TempDir dir;
    const std::string output = dir.File("out.csv"), pageFile = dir.File("tmp.dat");
    {
        const std::string notOurs = "name,address\r\n";
        WriteFile(output, notOurs);
        RunPreparation preparation(pageFile, "");
        ASSERT_FALSE(preparation.TakeDataFolder());
        const std::optional<RunRefusal> refused = preparation.TakeOutput(output, true, {});
        ASSERT_TRUE(refused);
        EXPECT_EQ(refused->Text, ReadExistingOutput(output).Problem);
    }
    {
        WriteFile(output, Utf8File);
        RunPreparation preparation(pageFile, "");
        ASSERT_FALSE(preparation.TakeDataFolder());
        const std::optional<RunRefusal> refused =
            preparation.TakeOutput(output, true, TextEncoding::ShiftJis);
        ASSERT_TRUE(refused);
        EXPECT_NE(refused->Text.find("UTF-8"), std::string::npos) << refused->Text;
        EXPECT_NE(refused->Text.find("Shift-JIS"), std::string::npos) << refused->Text;
    }
    {
        std::string ignored;
        const auto held = TakeRunLock(dir.File("run.lock"), pageFile, ignored);
        ASSERT_TRUE(held);
        // The run lock named apart from the page file is the one taken.
        RunPreparation preparation(pageFile, dir.File("run.lock"));
        const std::optional<RunRefusal> refused = preparation.TakeDataFolder();
        ASSERT_TRUE(refused);
        EXPECT_EQ(refused->Text, RunLockBusyText);
    }
    {
        // The lock file's place is taken by a folder: it cannot be opened, and no
        // other run holds it.
        const std::string folderPageFile = dir.File("own/tmp.dat");
        std::filesystem::create_directories(folderPageFile + ".lock");
        RunPreparation preparation(folderPageFile, "");
        const std::optional<RunRefusal> refused = preparation.TakeDataFolder();
        ASSERT_TRUE(refused);
        EXPECT_EQ(refused->Reason, RunRefusal::Kind::DataFolder);
        EXPECT_NE(refused->Text.find("「" + dir.File("own") + "」に書き込めない"),
                  std::string::npos)
            << refused->Text;
        EXPECT_EQ(refused->Text.find("実行中"), std::string::npos);
    }
    {
        const std::string unreachable = dir.File("no/such/folder/out.csv");
        RunPreparation preparation(pageFile, "");
        ASSERT_FALSE(preparation.TakeDataFolder());
        const std::optional<RunRefusal> refused = preparation.TakeOutput(unreachable, false, {});
        ASSERT_TRUE(refused);
        EXPECT_EQ(refused->Reason, RunRefusal::Kind::OutputUnusable);
        EXPECT_TRUE(
            refused->Text.starts_with("出力ファイル「" + unreachable + "」を開けませんでした。"))
            << refused->Text;
    }
    // Neither a named pipe (opening it would wait for a reader) nor a folder is
    // opened: both are refused at once, however the front end came to them.
    const std::string folder = dir.File("folder.csv");
    std::filesystem::create_directory(folder);
    std::vector<std::string> notFiles = {folder};
#ifndef _WIN32  // named pipes in a folder: Linux only
    const std::string pipe = dir.File("pipe.csv");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    notFiles.push_back(pipe);
#endif
    for (const std::string& path : notFiles) {
        RunPreparation preparation(pageFile, "");
        ASSERT_FALSE(preparation.TakeDataFolder());
        const std::optional<RunRefusal> refused = preparation.TakeOutput(path, false, {});
        ASSERT_TRUE(refused) << path;
        EXPECT_EQ(refused->Reason, RunRefusal::Kind::OutputNotAFile) << path;
        EXPECT_NE(refused->Text.find("通常のファイルではありません"), std::string::npos)
            << refused->Text;
    }
}

// Configuration files are laid over each other in the order given: a later file replaces single
// values, and what it does not mention stays as the earlier file set it.
TEST(RunPreparation, ReadsTheSitesFromTheConfiguration) {
    TempDir dir;
    WriteFile(dir.File("config.ini"),
              "[Site]\r\nMainSiteBase=https://main.example\r\n"
              "ClinicSiteBase=https://clinic.example\r\n[Database]\r\nPassword=pw\r\n");
    // Only the main site is set here, so the clinic site has to come from config.ini.
    WriteFile(dir.File("user.ini"), "[Site]\r\nMainSiteBase=https://user.example\r\n");
    RunPreparation preparation(dir.File("tmp.dat"), "");
    ASSERT_FALSE(
        preparation.ReadConfig({{dir.File("config.ini"), ""}, {dir.File("user.ini"), ""}}));
    EXPECT_EQ(preparation.Sites().MainSiteBase, "https://user.example");
    // The sites reach the setup even though neither lock was taken; the other steps are not needed
    // to read them.
    EXPECT_EQ(preparation.TakeSetup().Sites.ClinicSiteBase, "https://clinic.example");

    // Now the address has a path behind the host. This value refuses the run even though
    // config.ini holds a usable one: there is no falling back to the earlier file.
    WriteFile(dir.File("user.ini"), "[Site]\r\nMainSiteBase=https://user.example/path\r\n");
    // A new preparation, so nothing read by the first one can hide the refusal.
    RunPreparation wrong(dir.File("tmp.dat"), "");
    const std::optional<RunRefusal> refused =
        wrong.ReadConfig({{dir.File("config.ini"), ""}, {dir.File("user.ini"), ""}});
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->Reason, RunRefusal::Kind::Config);
    // The text has to name the setting, so the user knows which entry to correct.
    EXPECT_NE(refused->Text.find("MainSiteBase"), std::string::npos) << refused->Text;
}

}  // namespace
}  // namespace kel

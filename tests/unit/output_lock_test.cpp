// The output file before a run: its own lock, which keeps a second run (of any
// data folder) from writing it, and the reasons a path cannot be used.
#include "harvest/output/output_lock.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "platform/file_system.h"
#include "support/sample_portal.h"
#include "support/temp_dir.h"

namespace kel {
namespace {

TEST(OutputLock, ASecondRunIsRefusedAndTheFileIsNeverTruncated) {
    TempDir dir;
    const std::string path = dir.File("list.csv");
    WriteFile(path, "an earlier list\r\n");
    std::string refusal;
    RunOutcome refusedAs = RunOutcome::Normal;
    std::unique_ptr<FileLock> first = TakeOutputLock(path, refusal, refusedAs);
    ASSERT_TRUE(first) << refusal;
    EXPECT_EQ(ReadFile(path), "an earlier list\r\n");

    EXPECT_FALSE(TakeOutputLock(path, refusal, refusedAs));
    EXPECT_EQ(refusedAs, RunOutcome::RunFailed);
    EXPECT_NE(refusal.find("別の取得処理が出力ファイル「" + path + "」に書き込み中"),
              std::string::npos)
        << refusal;
    EXPECT_EQ(ReadFile(path), "an earlier list\r\n");

    // Free again once the first run has ended; a missing file is made empty.
    first.reset();
    EXPECT_TRUE(TakeOutputLock(path, refusal, refusedAs));
    EXPECT_TRUE(TakeOutputLock(dir.File("new.csv"), refusal, refusedAs));
    EXPECT_EQ(ReadFile(dir.File("new.csv")), "");
}

#ifndef _WIN32  // named pipes and folder permissions: Linux only
TEST(OutputPath, EachReasonAPathCannotBeUsedIsSaidWithThePath) {
    TempDir dir;
    WriteFile(dir.File("plain"), "a file, not a folder");
    std::filesystem::create_directory(dir.File("folder.csv"));
    ASSERT_EQ(::mkfifo(dir.File("pipe.csv").c_str(), 0600), 0);
    std::filesystem::create_directory(dir.File("closed"));
    ::chmod(dir.File("closed").c_str(), 0600);  // no search permission
    const bool root = ::geteuid() == 0;         // who may enter any folder

    struct Case {
        const char* name;
        std::string path;
        bool unreachable;   // KindOfPath cannot even look it up
        const char* cause;  // in the text of the lock's refusal
    };
    const Case cases[] = {
        {"name too long", dir.File(std::string(300, 'a') + ".csv"), true, "長すぎます"},
        {"a file on the way", dir.File("plain/list.csv"), true, "フォルダーではありません"},
        {"a folder", dir.File("folder.csv"), false, "通常のファイルではありません"},
        {"a named pipe", dir.File("pipe.csv"), false, "通常のファイルではありません"},
        {"a folder without search permission", dir.File("closed/list.csv"), !root,
         root ? "" : "を開く権限がありません"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int error = 0;
        const PathKind kind = KindOfPath(c.path, &error);
        EXPECT_EQ(kind == PathKind::Unreachable, c.unreachable);
        if (c.unreachable) {
            const std::string text = OutputUnusableText(c.path, error);
            EXPECT_NE(text.find("出力ファイル「" + c.path + "」を開けませんでした。"),
                      std::string::npos);
            EXPECT_NE(text.find(c.cause), std::string::npos) << text;
        }
        if (root && *c.cause == '\0') continue;
        std::string refusal;
        RunOutcome refusedAs = RunOutcome::Normal;
        EXPECT_FALSE(TakeOutputLock(c.path, refusal, refusedAs));
        EXPECT_EQ(refusedAs, RunOutcome::OutputFileError);
        EXPECT_NE(refusal.find(c.path), std::string::npos) << refusal;
        EXPECT_NE(refusal.find(c.cause), std::string::npos) << refusal;
    }
    // The folder that cannot be entered is named, whoever runs the test.
    EXPECT_NE(PathErrorText(dir.File("closed/list.csv"), EACCES).find(dir.File("closed")),
              std::string::npos);
    ::chmod(dir.File("closed").c_str(), 0700);
}
#endif

}  // namespace
}  // namespace kel

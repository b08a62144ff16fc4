/*
 * Checks the platform's path and file functions with names outside ASCII. The first test works on
 * path text alone. The second takes one folder with a Japanese name through creating, locking,
 * appending, replacing, settings and removal, and its steps build on each other: the file created
 * first is the one later locked, extended and removed. Names go in as UTF-8 strings, and
 * NativePath converts them where the test calls the standard library itself.
 */
#include "platform/native_path.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/file_lock.h"
#include "platform/file_system.h"
#include "platform/ini_file.h"
#include "platform/line_list.h"
#include "platform/write_file.h"
#include "support/temp_dir.h"

namespace kel {
namespace {

TEST(PathText, TellsAbsolutePathsAndFindsTheFolderPart) {
    struct Case {
        std::string path;
        bool absolute;
        std::size_t folderPart;
    };
    // The folder part is a length in bytes that includes the last separator. "/tmp/" gives 5, and
    // the four kana of three bytes each plus the slash give 13. A name without a separator gives
    // 0.
    const Case cases[] = {
        {"/tmp/a.csv", true, 5},
        {"a.csv", false, 0},
        {"db/tmp.dat", false, 3},
        {"ケルモラ/出力.csv", false, 13},
        {"", false, 0},
#ifdef _WIN32
        {"C:\\Users\\a\\出力.csv", true, 11},
        {"\\Users\\a.csv", true, 7},
        {"C:/Users/a.csv", true, 9},
        {"\\\\server\\share\\a.csv", true, 15},
        {"C:a.csv", false, 0},
#endif
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsAbsolutePath(c.path), c.absolute) << c.path;
        EXPECT_EQ(FolderPartLength(c.path), c.folderPart) << c.path;
    }
}

// Every kind of file the programs open, lock, replace or list, in a folder with a
// Japanese name and a space: the system must be given the names as written.
TEST(JapaneseFolders, FilesAreOpenedLockedReplacedAndReadByTheirUtf8Names) {
    TempDir dir;
    const std::string folder = dir.File("ケルモラ 検証");
    ASSERT_TRUE(std::filesystem::create_directory(NativePath(folder)));
    const std::string csv = folder + "/出力 ファイル.csv";

    std::FILE* created = CreateRegularFile(csv);
    ASSERT_NE(created, nullptr);
    std::fputs("一行目\r\n二行目\r\n", created);
    // Closing flushes the buffered text, so the two lines are in the file before LoadLines reads
    // it.
    std::fclose(created);
    EXPECT_EQ(KindOfPath(csv), PathKind::RegularFile);
    EXPECT_EQ(KindOfPath(folder), PathKind::Other);
    EXPECT_EQ(KindOfPath(folder + "/無い.csv"), PathKind::Missing);
    EXPECT_TRUE(CanRead(csv));
    LineList lines;
    ASSERT_TRUE(LoadLines(csv, lines));
    EXPECT_EQ(lines.Strings(), (std::vector<std::string>{"一行目", "二行目"}));

    {
        // A lock on the file leaves the program's own writes to it alone.
        FileLock lock;
        ASSERT_TRUE(lock.TryLock(csv, LockedFile::Document));
        // The second lock is tried from the same process, so a lock must exclude other FileLock
        // objects and not just other programs. HeldElsewhere tells this refusal from other
        // failures.
        FileLock second;
        EXPECT_FALSE(second.TryLock(csv, LockedFile::Document));
        EXPECT_TRUE(second.HeldElsewhere());
        std::FILE* append = OpenFile(csv, "ab");
        ASSERT_NE(append, nullptr);
        EXPECT_GE(std::fputs("三行目\r\n", append), 0);
        std::fclose(append);
        ASSERT_TRUE(LoadLines(csv, lines));
        EXPECT_EQ(lines.size(), 3u);
    }

    // Replacing a file that exists, as the settings and the report do.
    const std::string written = folder + "/設定.tmp";
    WriteFile page;
    ASSERT_TRUE(page.Open(written));
    // The length is in bytes: this one character takes three in UTF-8.
    ASSERT_TRUE(page.Write("新", 3));
    ASSERT_TRUE(page.Close());
    const std::string settings = folder + "/設定.ini";
    // The target has to exist first, or the rename below would not show that it replaces a file.
    ASSERT_TRUE(ReplaceFileContents(settings, "[古い]\r\n"));
    ASSERT_TRUE(RenameReplacing(written, settings));
    EXPECT_EQ(KindOfPath(written), PathKind::Missing);
    std::ifstream in(NativePath(settings), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "新");
    // On Windows a file held open by a stream cannot be deleted, which would get in the way of
    // removing the temporary folder.
    in.close();

    IniFile ini(folder + "/kel.ini");
    ASSERT_TRUE(ini.WriteString("サイト", "名前", "値"));
    ASSERT_TRUE(ini.WriteString("サイト", "名前", "新しい値"));
    EXPECT_EQ(ini.ReadString("サイト", "名前", ""), "新しい値");

    RemoveFile(csv);
    EXPECT_EQ(KindOfPath(csv), PathKind::Missing);
    // The file is already gone here. The folder comes back without its trailing slash.
    EXPECT_EQ(FolderOf(csv), folder);
}

}  // namespace
}  // namespace kel

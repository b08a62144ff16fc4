/*
 * Checks how file locations follow from the executable's folder, a portable flag and the XDG and
 * home folders, and how private folders are made. Two tests pass DecidePaths a made-up
 * environment, so their results do not depend on the user's own folders. The first reads the real
 * environment from another working folder, and the last creates real folders inside a temporary
 * one.
 */
#include "common/paths.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "platform/native_path.h"
#include "support/sample_portal.h"
#include "support/temp_dir.h"

namespace kel {
namespace {

TEST(PathsTest, FilesAreFoundBesideTheExecutableFromAnyWorkingFolder) {
    // canonical() resolves symbolic links and leaves no slash at the end, so one is added before
    // "db/tmp.dat" is joined on.
    const std::string binDir =
        std::filesystem::canonical(KELMORA_BIN_DIR).string() + "/";  // where tests are built
    // The working folder belongs to the whole process, so it is put back before the expectations
    // run. While it is "/", a location built from the working folder would come out as /db/tmp.dat
    // and fail the comparison.
    const std::string before = std::filesystem::current_path().string();
    ASSERT_EQ(chdir("/"), 0);
    const ProgramPaths paths = DecidePaths(ReadPathEnvironment());
    ASSERT_EQ(chdir(before.c_str()), 0);
    EXPECT_TRUE(paths.Portable);
    EXPECT_EQ(NativePath(paths.PageFile), NativePath(binDir + "db/tmp.dat"));
}

#ifndef _WIN32  // the XDG layout and folder modes of Linux
TEST(PathsTest, EachEnvironmentGivesItsFiles) {
    const std::string exe = "/opt/k/bin/";
    struct Case {
        const char* name;
        // In order: executable folder, portable flag, XDG config, cache and runtime folders, then
        // home.
        PathEnvironment environment;
        // Locks go in the runtime folder, or in the cache folder when that is unset or relative:
        // an empty runtime value with home /home/u gives /home/u/.cache/kelmora/.
        std::string config, cache, locks;  // expected folders; empty config: portable
    };
    // The first case sets every XDG folder as well, to show that the portable flag wins over them.
    // Inputs with and without a slash at the end must give the same form, so /x/config/ becomes
    // /x/config/kelmora/ with no doubled slash.
    const Case cases[] = {
        {"portable db/ beside the executable",
         {exe, true, "/x/config", "/x/cache", "/run/user/7", "/home/u"},
         "",
         "",
         ""},
        {"XDG variables set",
         {exe, false, "/x/config", "/x/cache", "/run/user/7", "/home/u"},
         "/x/config/kelmora/",
         "/x/cache/kelmora/",
         "/run/user/7/kelmora/"},
        {"XDG variables unset or empty",
         {exe, false, "", "", "", "/home/u"},
         "/home/u/.config/kelmora/",
         "/home/u/.cache/kelmora/",
         "/home/u/.cache/kelmora/"},
        {"relative XDG variables are ignored",
         {exe, false, "x/config", "./cache", "run", "/home/u/"},
         "/home/u/.config/kelmora/",
         "/home/u/.cache/kelmora/",
         "/home/u/.cache/kelmora/"},
        {"trailing slashes",
         {exe, false, "/x/config/", "/x/cache/", "/run/u/", "/home/u"},
         "/x/config/kelmora/",
         "/x/cache/kelmora/",
         "/run/u/kelmora/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ProgramPaths paths = DecidePaths(c.environment);
        EXPECT_TRUE(paths.Error.empty());
        if (c.config.empty()) {
            EXPECT_TRUE(paths.Portable);
            EXPECT_EQ(paths.DatabaseFile, exe + "db/kel_data.db");
            // The size is asserted, not just expected, because indexing an empty vector below
            // would be undefined.
            ASSERT_EQ(paths.ConfigFiles.size(), 1u);
            EXPECT_EQ(paths.ConfigFiles[0].Path, exe + "db/config.ini");
            // The base folder is the executable's own, not the db/ folder that holds config.ini.
            EXPECT_EQ(paths.ConfigFiles[0].BaseDir, exe);
            EXPECT_EQ(paths.SettingsFile, exe + "db/kel.ini");
            EXPECT_EQ(paths.PageFile, exe + "db/tmp.dat");
            EXPECT_EQ(paths.RunLockFile, exe + "db/tmp.dat.lock");
            EXPECT_TRUE(paths.UserFolders.empty());
            continue;
        }
        EXPECT_FALSE(paths.Portable);
        // The package's locations follow the install prefix (/usr for the package).
        EXPECT_TRUE(paths.DatabaseFile.ends_with("/share/kelmora/kel_data.db"));
        // Order matters here: the system-wide file comes first and the user's second.
        ASSERT_EQ(paths.ConfigFiles.size(), 2u);
        EXPECT_TRUE(paths.ConfigFiles[0].Path.ends_with("/etc/kelmora/config.ini"));
        EXPECT_EQ(paths.ConfigFiles[1].Path, c.config + "config.ini");
        EXPECT_EQ(paths.SettingsFile, c.config + "kel.ini");
        EXPECT_EQ(paths.PageFile, c.cache + "tmp.dat");
        EXPECT_EQ(paths.RunLockFile, c.locks + "run.lock");
        EXPECT_EQ(paths.InstanceLockFile, c.locks + "Kelmora_Search.lock");
        EXPECT_TRUE(paths.Licences.ends_with("/share/doc/kelmora/copyright"));
        // Only membership is checked, since the position in the list is not part of the rule. When
        // locks fall back to the cache folder, both are the same path.
        EXPECT_NE(std::find(paths.UserFolders.begin(), paths.UserFolders.end(), c.config),
                  paths.UserFolders.end());
        EXPECT_NE(std::find(paths.UserFolders.begin(), paths.UserFolders.end(), c.locks),
                  paths.UserFolders.end());
    }
}
#endif

#ifndef _WIN32  // the XDG layout and folder modes of Linux
TEST(PathsTest, NoHomeAndNoAbsoluteXdgFolderIsAnError) {
    // A relative home is as useless as none, because the result would depend on the working
    // folder. The page file stays empty, so no half-built path accompanies the error.
    for (const char* home : {"", "relative/home"}) {
        SCOPED_TRACE(home);
        const ProgramPaths paths = DecidePaths({"/opt/k/bin/", false, "", "", "", home});
        EXPECT_FALSE(paths.Error.empty());
        EXPECT_TRUE(paths.PageFile.empty());
    }
}
#endif

#ifndef _WIN32  // the XDG layout and folder modes of Linux
TEST(PathsTest, PrivateFoldersAreMadeWithTheirMissingParents) {
    TempDir dir;
    const std::string folder = dir.File("config/kelmora/");
    ASSERT_TRUE(MakePrivateFolder(folder));
    // Neither level existed before the call, so the parent must get the private mode too, not just
    // the last folder.
    for (const std::string& made : {dir.File("config"), dir.File("config/kelmora")}) {
        struct stat info {};
        ASSERT_EQ(stat(made.c_str(), &info), 0);
        // The mask drops the file type bits that st_mode also carries, leaving the permissions to
        // compare.
        EXPECT_EQ(info.st_mode & 0777, 0700u) << made;
    }
    EXPECT_TRUE(MakePrivateFolder(folder));  // already there
    WriteFile(dir.File("file"), "");
    // A regular file stands where a parent folder is needed, so creation must fail and be reported
    // as false.
    EXPECT_FALSE(MakePrivateFolder(dir.File("file/sub")));
}
#endif

}  // namespace
}  // namespace kel

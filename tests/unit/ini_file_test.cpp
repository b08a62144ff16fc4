#include "platform/ini_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "support/read_only_folder.h"
#include "support/sample_portal.h"
#include "support/temp_dir.h"

namespace kel {
namespace {

// A literal with its NUL bytes, less the terminating one.
template <size_t N>
std::string Bytes(const char (&text)[N]) {
    // The length must be passed: built from the pointer alone, the string would end at the first
    // embedded NUL and "v\0w" would shrink to "v".
    return std::string(text, N - 1);
}

TEST(IniFileTest, ReadsValuesFromHandWrittenFiles) {
    struct Case {
        const char* name;
        std::string content;
        const char* section;
        const char* key;
        std::string expected;  // "<default>" when the default should come back
    };
    const Case cases[] = {
        {"CR LF", "[Config]\r\nArea=0101\r\n", "Config", "Area", "0101"},
        {"LF only, no final line end", "[Config]\nArea=0101", "Config", "Area", "0101"},
        {"names without case", "[config]\r\nAREA=1\r\n", "Config", "Area", "1"},
        {"blanks around names and value", " [ Config ] \r\n Area =  7 \t\r\n", "Config", "Area",
         "7"},
        {"value keeps later equals signs", "[S]\r\nK=a=b\r\n", "S", "K", "a=b"},
        {"empty value", "[S]\r\nK=\r\n", "S", "K", ""},
        {"key of another section", "[A]\r\nK=1\r\n[B]\r\nX=2\r\n", "B", "K", "<default>"},
        {"key before any section", "K=1\r\n[S]\r\n", "S", "K", "<default>"},
        {"first of two sections wins", "[S]\r\nK=1\r\n[S]\r\nK=2\r\n", "S", "K", "1"},
        {"commented key", "[S]\r\n;K=1\r\n", "S", "K", "<default>"},
        {"missing section", "[S]\r\nK=1\r\n", "T", "K", "<default>"},
        {"empty file", "", "S", "K", "<default>"},
        {"CP932 bytes kept", "[S]\r\nK=\x93\x8c\x8b\x9e\r\n", "S", "K", "\x93\x8c\x8b\x9e"},
        {"NUL and junk around", Bytes("\x01\xff\0[S]\0\r\n[S]\r\nK=v\0w\r\n\xfe"), "S", "K",
         Bytes("v\0w")},
        {"very long value", "[S]\r\nK=" + std::string(1 << 20, 'x') + "\r\n", "S", "K",
         std::string(1 << 20, 'x')},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(dir.File("kel.ini"), c.content);
        // No row stores "<default>" as a value, so a key that is present but empty, giving "", can
        // be told from one that is not found.
        const std::string value =
            IniFile(dir.File("kel.ini")).ReadString(c.section, c.key, "<default>");
        EXPECT_EQ(value, c.expected);
    }
    EXPECT_EQ(IniFile(dir.File("missing.ini")).ReadString("S", "K", "d"), "d");
}

// What the start-up names in a damaged settings file: the first line the
// reader would pass over although it was meant to say something.
TEST(IniFileTest, FindsTheFirstLineThatIsNoSettingAndTheLineOfAKey) {
    struct Case {
        const char* name;
        std::string content;
        int line;
    };
    const Case cases[] = {
        {"sections, keys, comments and blanks", "\xEF\xBB\xBF; c\r\n# c\r\n\r\n[S]\r\n K = v \r\n",
         0},
        {"a section without its bracket", "[S]\r\nK=1\r\n[Site\r\nM=2\r\n", 3},
        {"NUL bytes", Bytes("[S]\r\nK=1\0\0\r\n"), 2},
        {"a line that is no key=value", "[S]\r\nMainSiteBase https://a\r\n", 2},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(dir.File("config.ini"), c.content);
        std::string why;
        EXPECT_EQ(IniFile(dir.File("config.ini")).FirstBadLine(why), c.line);
        EXPECT_EQ(why.empty(), c.line == 0) << why;
    }
    WriteFile(dir.File("config.ini"), "[A]\r\nK=1\r\n[S]\r\n\r\nK=2\r\n");
    EXPECT_EQ(IniFile(dir.File("config.ini")).LineOf("S", "K"), 5);
    EXPECT_EQ(IniFile(dir.File("config.ini")).LineOf("S", "X"), 0);
}

TEST(IniFileTest, ReadsIntegersOrTheDefault) {
    // The whole value, less blanks around it, must be a decimal number that fits an int. "1x"
    // gives the default -7, not 1, and 99999999999 is too large for 32 bits. No row holds -7 as
    // valid text, so that result can only be the default.
    const std::pair<const char*, int> cases[] = {
        {"0", 0},    {"1", 1},   {"-1", -1},   {"+5", 5},   {" 12 ", 12},        {"", -7},
        {"abc", -7}, {"1x", -7}, {"0x10", -7}, {"1.5", -7}, {"99999999999", -7}, {"-", -7},
    };
    TempDir dir;
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        WriteFile(dir.File("kel.ini"), std::string("[Config]\r\nAreasel=") + text + "\r\n");
        EXPECT_EQ(IniFile(dir.File("kel.ini")).ReadInteger("Config", "Areasel", -7), expected);
    }
}

TEST(IniFileTest, WritesKeepEverythingElseAndUseCrLf) {
    TempDir dir;
    const std::string path = dir.File("kel.ini");
    WriteFile(path, "; comment\n[Other]\nX=1\n\n[config]\nArea=old\nCategory=old\n\n[Last]\nY=2\n");
    IniFile ini(path);
    // The section's end lies before its trailing blank line: Areasel lands between Category=old
    // and the empty line ahead of [Last]. "Config" finds [config], whose spelling stays.
    ASSERT_TRUE(ini.WriteInteger("Config", "Areasel", -1));  // new key: end of its section
    ASSERT_TRUE(ini.WriteString("Config", "Area", "0101"));  // updated in place
    ASSERT_TRUE(ini.WriteString("New", "K", "v"));           // new section at the end
    EXPECT_EQ(ReadFile(path),
              "; comment\r\n[Other]\r\nX=1\r\n\r\n[config]\r\nArea=0101\r\nCategory=old\r\n"
              "Areasel=-1\r\n\r\n[Last]\r\nY=2\r\n[New]\r\nK=v\r\n");
    EXPECT_EQ(ini.ReadInteger("Config", "Areasel", 0), -1);
}

TEST(IniFileTest, CreatesAMissingFileInTheUsualForm) {
    TempDir dir;
    IniFile ini(dir.File("kel.ini"));
    ASSERT_TRUE(ini.WriteInteger("Config", "Areasel", 0));
    ASSERT_TRUE(ini.WriteString("Config", "Category", "100001"));
    EXPECT_EQ(ReadFile(dir.File("kel.ini")), "[Config]\r\nAreasel=0\r\nCategory=100001\r\n");
}

#ifndef _WIN32  // a read-only folder needs a mount namespace: Linux only
TEST(IniFileTest, RefusedWritesLeaveTheFileAsItWas) {
    TempDir dir;
    const std::string path = dir.File("kel.ini");
    WriteFile(path, "[S]\r\nK=1\r\n");
    IniFile ini(path);
    // Values or names that would add lines or keys to the file.
    EXPECT_FALSE(ini.WriteString("S", "K", "1\r\nInjected=1"));
    EXPECT_FALSE(ini.WriteString("S", "A=B", "1"));
    EXPECT_FALSE(ini.WriteString("S]\r\n[T", "K", "1"));
    EXPECT_FALSE(ini.WriteString("S", "", "1"));
    EXPECT_EQ(ReadFile(path), "[S]\r\nK=1\r\n");

    // A folder that does not exist: nothing is created.
    EXPECT_FALSE(IniFile(dir.File("no-folder/kel.ini")).WriteString("S", "K", "1"));
    EXPECT_FALSE(std::filesystem::exists(dir.File("no-folder")));

    // A folder that cannot be written: the old file stays whole, no temporary left.
    EXPECT_FALSE(
        test::WithReadOnlyFolder(dir.Path(), [&] { return ini.WriteString("S", "K", "2"); }));
    EXPECT_EQ(ReadFile(path), "[S]\r\nK=1\r\n");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);
}
#endif

#ifndef _WIN32  // POSIX file modes: Linux only
TEST(IniFileTest, RewriteKeepsTheFilePermissions) {
    TempDir dir;
    const std::string path = dir.File("config.ini");
    WriteFile(path, "[Database]\r\nPassword=x\r\n");
    chmod(path.c_str(), 0600);
    ASSERT_TRUE(IniFile(path).WriteString("Site", "CaFile", "/ca.pem"));
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}
#endif

}  // namespace
}  // namespace kel

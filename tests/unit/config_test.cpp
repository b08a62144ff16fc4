/*
 * Checks the rules for a site address and the loading of the settings, from one file or from
 * several sources. A test writes INI files into a temporary folder, loads them and looks at the
 * result, which holds either a value or an error message. With several sources a later one
 * overrides an earlier one key by key, and the merged settings are then judged as a whole. A
 * message has to name what is wrong without giving away the password.
 */
#include "common/config.h"

#include <gtest/gtest.h>

#include <optional>

#include "support/sample_portal.h"
#include "support/temp_dir.h"

namespace kel {
namespace {

TEST(ConfigTest, CheckSiteBase) {
    const std::pair<const char*, bool> cases[] = {
        {"https://example.jp", true},
        {"http://example.jp", true},
        {"https://127.0.0.1:8443", true},
        {"https://[::1]:8443", true},
        {"https://sub-domain.example.co.jp", true},
        {"https://example.jp/", false},
        {"https://example.jp/path", false},
        {"https://example.jp?x=1", false},
        {"https://", false},
        {"ftp://example.jp", false},
        {"example.jp", false},
        {"HTTPS://example.jp", false},
        {"https://user@example.jp", false},
        {"https://exa mple.jp", false},
        {"https://example.jp:", false},
        {"https://example.jp:0", false},
        {"https://example.jp:65536", false},
        {"https://example.jp:80x", false},
        {"", false},
    };
    for (const auto& [base, valid] : cases) {
        SCOPED_TRACE(base);
        // The check returns the complaint as text, so an empty text means the address is valid.
        EXPECT_EQ(CheckSiteBase(base).empty(), valid);
    }
}

TEST(ConfigTest, LoadsAGoodFile) {
    TempDir dir;
    // The certificate file must exist or loading fails. Its first line is enough here, so loading
    // does not need a complete certificate.
    WriteFile(dir.File("ca.pem"), "-----BEGIN CERTIFICATE-----\n");
    // The lines end in CR LF. The comparisons below would fail if the CR stayed attached to a
    // value.
    WriteFile(dir.File("config.ini"),
              "[Site]\r\nMainSiteBase=https://main.example\r\n"
              "ClinicSiteBase=http://127.0.0.1:8443\r\nCaFile=" +
                  dir.File("ca.pem") + "\r\n[Database]\r\nPassword=qd7349\r\n");
    const ConfigResult result = LoadConfig(dir.File("config.ini"));
    ASSERT_TRUE(result.Value.has_value()) << result.Error;
    EXPECT_EQ(result.Value->MainSiteBase, "https://main.example");
    EXPECT_EQ(result.Value->ClinicSiteBase, "http://127.0.0.1:8443");
    EXPECT_EQ(result.Value->CaFile, dir.File("ca.pem"));
    EXPECT_EQ(result.Value->DatabasePassword, "qd7349");
}

TEST(ConfigTest, ReportsWhatIsWrongWithoutShowingThePassword) {
    // There is no CaFile in these lines, and that alone is no error: the "password missing" case
    // is refused for the password only.
    const std::string sites =
        "[Site]\r\nMainSiteBase=https://a.example\r\nClinicSiteBase=https://b.example\r\n";
    const std::string password = "[Database]\r\nPassword=secret42\r\n";
    struct Case {
        const char* name;
        std::string content;  // empty: no file at all
        std::string error;    // a part of the message
    };
    // Each case has one fault, so the message can be tied to it. The two binary texts contain a
    // zero byte and therefore state their length, 11; without it the string would end at that
    // byte. The junk without a mark yields no settings at all, so the first one needed,
    // MainSiteBase, is reported.
    const Case cases[] = {
        {"no file", "", "が見つかりません"},
        {"trailing slash",
         "[Site]\r\nMainSiteBase=https://a.example/\r\nClinicSiteBase=https://b.example\r\n" +
             password,
         "MainSiteBase の値が正しくありません（http:// または https:// とホスト名のみ、末尾の / "
         "なし）。"},
        {"clinic site missing", "[Site]\r\nMainSiteBase=https://a.example\r\n" + password,
         "ClinicSiteBase の値が正しくありません"},
        {"CA file missing", sites + "CaFile=/no/such/ca.pem\r\n" + password,
         "/no/such/ca.pem が見つかりません"},
        {"password missing", sites, "Password がありません"},
        {"binary junk", std::string("\x81\0[Site\r\n\xff\xfe", 11), "MainSiteBase"},
        // Behind a UTF-16 byte-order mark the same junk is taken for that encoding.
        {"UTF-16 mark", std::string("\xff\xfe\0[Site\r\n\x81", 11), "UTF-16"},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.File(std::string(c.name) + ".ini");
        // An empty content stands for a file that is not there, not for an empty file.
        if (!c.content.empty()) WriteFile(path, c.content);
        const ConfigResult result = LoadConfig(path);
        EXPECT_FALSE(result.Value.has_value());
        EXPECT_NE(result.Error.find(c.error), std::string::npos) << result.Error;
        // This matters for the cases whose file does hold the password and fails for another
        // reason, such as the trailing slash.
        EXPECT_EQ(result.Error.find("secret42"), std::string::npos);
    }
}

TEST(ConfigTest, AcceptsAByteOrderMarkAndNamesAUtf16Encoding) {
    const std::string ini =
        "[Site]\r\nMainSiteBase=https://a.example\r\nClinicSiteBase=https://b.example\r\n"
        "[Database]\r\nPassword=x\r\n";
    // Widens the text to UTF-16 by pairing each character with a zero byte, after the mark. The S
    // of [Site] becomes 53 00 in little-endian and 00 53 in big-endian. This works because the
    // text is plain ASCII; any other character would need real conversion.
    const auto utf16 = [&](bool little) {
        std::string bytes = little ? "\xFF\xFE" : "\xFE\xFF";
        for (char c : ini) bytes += little ? std::string{c, '\0'} : std::string{'\0', c};
        return bytes;
    };
    TempDir dir;
    // The three bytes stand directly before [Site]. If they were not skipped, the section would
    // not be recognised and its addresses would be missing.
    WriteFile(dir.File("bom.ini"), "\xEF\xBB\xBF" + ini);
    const ConfigResult bom = LoadConfig(dir.File("bom.ini"));
    ASSERT_TRUE(bom.Value.has_value()) << bom.Error;
    EXPECT_EQ(bom.Value->MainSiteBase, "https://a.example");

    // The last row drops the two bytes of the mark and must still be named as little-endian, so
    // the mark cannot be the only sign looked for.
    const std::pair<std::string, std::string> refused[] = {
        {utf16(true), "UTF-16 (リトルエンディアン)"},
        {utf16(false), "UTF-16 (ビッグエンディアン)"},
        {utf16(true).substr(2), "UTF-16 (リトルエンディアン)"},  // without its mark
    };
    for (const auto& [bytes, encoding] : refused) {
        SCOPED_TRACE(encoding);
        WriteFile(dir.File("utf16.ini"), bytes);
        const ConfigResult result = LoadConfig(dir.File("utf16.ini"));
        EXPECT_FALSE(result.Value.has_value());
        EXPECT_NE(result.Error.find(encoding), std::string::npos) << result.Error;
    }
}

TEST(ConfigTest, TheUsersFileWinsKeyByKeyOverTheSharedOne) {
    TempDir dir;
    WriteFile(dir.File("etc/ca.pem"), "-----BEGIN CERTIFICATE-----\n");
    WriteFile(dir.File("etc/config.ini"),
              "[Site]\r\nMainSiteBase=https://main.example\r\nClinicSiteBase=https://clinic.example"
              "\r\nCaFile=ca.pem\r\n[Database]\r\nPassword=shared\r\n");
    // The order decides: the shared file comes first and the user's file, coming later, wins. The
    // second member of each source is the folder from which a relative CaFile in that file is
    // resolved.
    const std::vector<ConfigSource> sources = {{dir.File("etc/config.ini"), dir.File("etc/")},
                                               {dir.File("user/config.ini"), dir.File("user/")}};

    // No user file yet: the shared one alone, its relative CaFile from its own folder.
    ConfigResult result = LoadConfig(sources);
    ASSERT_TRUE(result.Value.has_value()) << result.Error;
    EXPECT_EQ(result.Value->CaFile, dir.File("etc/ca.pem"));

    // The user's CaFile has the same relative name as the shared one but is looked up in the
    // user's folder, so a certificate file has to exist there too.
    WriteFile(dir.File("user/ca.pem"), "-----BEGIN CERTIFICATE-----\n");
    // Section and key are written in lower case on purpose: they must override [Site] and
    // MainSiteBase without regard to case.
    WriteFile(dir.File("user/config.ini"),
              "[site]\r\nmainsitebase=https://127.0.0.1:8443\r\nCaFile=ca.pem\r\n");
    result = LoadConfig(sources);
    ASSERT_TRUE(result.Value.has_value()) << result.Error;
    EXPECT_EQ(result.Value->MainSiteBase, "https://127.0.0.1:8443");
    // The user's file does not have this key, so the shared value remains.
    EXPECT_EQ(result.Value->ClinicSiteBase, "https://clinic.example");
    EXPECT_EQ(result.Value->CaFile, dir.File("user/ca.pem"));
    EXPECT_EQ(result.Value->DatabasePassword, "shared");

    // A key present in the user's file wins even when it empties the value.
    WriteFile(dir.File("user/config.ini"), "[Database]\r\nPassword=\r\n");
    // Had the empty password been treated as absent, the shared one would have filled in and
    // loading would have succeeded. The message must name the user's file, since that is where the
    // empty value stands.
    result = LoadConfig(sources);
    EXPECT_FALSE(result.Value.has_value());
    EXPECT_NE(result.Error.find(dir.File("user/config.ini")), std::string::npos) << result.Error;

    // Neither file: the message names the shared one.
    result = LoadConfig({{dir.File("none/config.ini"), ""}, {dir.File("user/none.ini"), ""}});
    EXPECT_NE(result.Error.find(dir.File("none/config.ini") + " が見つかりません"),
              std::string::npos)
        << result.Error;
}

TEST(ConfigTest, PostalFallbacksAreOnUnlessTurnedOff) {
    TempDir dir;
    const std::string base =
        "[Site]\r\nMainSiteBase=https://a.example\r\nClinicSiteBase=https://b.example\r\n"
        "[Database]\r\nPassword=secret42\r\n";
    // The second member is the expected setting, and nullopt means that loading must fail. A
    // missing key leaves the fallbacks on, but a key with "no" or with nothing behind it is
    // refused instead of being read as either answer.
    const std::pair<const char*, std::optional<bool>> cases[] = {
        {"", true},
        {"[Postal]\r\nFallbacks=1\r\n", true},
        {"[Postal]\r\nFallbacks=0\r\n", false},
        {"[Postal]\r\nFallbacks=no\r\n", std::nullopt},
        {"[Postal]\r\nFallbacks=\r\n", std::nullopt},
    };
    for (const auto& [postal, fallbacks] : cases) {
        SCOPED_TRACE(postal);
        WriteFile(dir.File("config.ini"), base + postal);
        const ConfigResult result = LoadConfig(dir.File("config.ini"));
        // Ends the test on a mismatch, because the branches below read the value or the error
        // according to what was expected.
        ASSERT_EQ(result.Value.has_value(), fallbacks.has_value()) << result.Error;
        if (fallbacks) {
            EXPECT_EQ(result.Value->PostalFallbacks, *fallbacks);
        } else {
            EXPECT_NE(result.Error.find("[Postal] Fallbacks"), std::string::npos) << result.Error;
        }
    }
}

}  // namespace
}  // namespace kel

#include "net/pacing.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include "support/environment.h"

namespace kel {
namespace {

TEST(PacingTest, IsLoopbackUrl) {
    const std::pair<const char*, bool> cases[] = {
        {"https://127.0.0.1/", true},
        {"https://127.0.0.1:8443/g-nail/pre13/", true},
        {"http://localhost:80", true},
        {"https://LOCALHOST/x?y=1", true},
        {"https://127.0.0.1?q", true},
        {"https://127.0.0.1.evil.com/", false},
        {"https://user@127.0.0.1@x/", false},
        {"https://user@127.0.0.1/", false},
        {"https://evil.com/127.0.0.1", false},
        {"https://evil.com/?h=localhost", false},
        {"https://localhost.evil.com/", false},
        {"https://127.0.0.1:80@evil.com/", false},
        {"https://127.0.0.1:x/", false},
        {"https://127.0.0.2/", false},
        {"ftp://127.0.0.1/", false},
        {"127.0.0.1", false},
        {"", false},
    };
    for (const auto& [url, loopback] : cases) {
        SCOPED_TRACE(url);
        EXPECT_EQ(IsLoopbackUrl(url), loopback);
    }
}

TEST(PacingTest, TestSettingIsHonouredOnlyForLoopback) {
    test::SetEnvironment("KELMORA_TEST_PAUSE_MS", "5");
    EXPECT_EQ(LoopbackTestSetting("KELMORA_TEST_PAUSE_MS", "https://127.0.0.1:1/"), 5);
    EXPECT_EQ(LoopbackTestSetting("KELMORA_TEST_PAUSE_MS", "https://portal.example/"),
              std::nullopt);
    for (const char* bad : {"", "-1", "abc", "5ms"}) {
        test::SetEnvironment("KELMORA_TEST_PAUSE_MS", bad);
        EXPECT_EQ(LoopbackTestSetting("KELMORA_TEST_PAUSE_MS", "https://127.0.0.1/"), std::nullopt)
            << bad;
    }
    test::UnsetEnvironment("KELMORA_TEST_PAUSE_MS");
    EXPECT_EQ(LoopbackTestSetting("KELMORA_TEST_PAUSE_MS", "https://127.0.0.1/"), std::nullopt);
}

}  // namespace
}  // namespace kel

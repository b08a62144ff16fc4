/*
 * Checks which URLs count as loopback, and that a pause read from the environment can shorten a
 * wait for those URLs alone. The second test changes one process-wide variable step by step, so
 * each expectation depends on the value set just before it.
 */
#include "net/pacing.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include "common/loopback_setting.h"
#include "common/timer.h"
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
    using std::chrono::milliseconds;
    // The environment is read inside the lambda, so each call sees the latest setting.
    const auto pause = [](const char* url) {
        return Shortened(milliseconds(300), TestWaits::FromEnvironment().PauseMs, url);
    };
    test::SetEnvironment("KELMORA_TEST_PAUSE_MS", "5");
    EXPECT_EQ(pause("https://127.0.0.1:1/"), milliseconds(5));
    EXPECT_EQ(pause("https://portal.example/"), milliseconds(300));
    // The whole value must be a usable number: "5ms" is not taken as 5, and the full 300 ms stays.
    for (const char* bad : {"", "-1", "abc", "5ms"}) {
        test::SetEnvironment("KELMORA_TEST_PAUSE_MS", bad);
        EXPECT_EQ(pause("https://127.0.0.1/"), milliseconds(300)) << bad;
    }
    test::SetEnvironment("KELMORA_TEST_PAUSE_MS", "60000");  // never longer
    EXPECT_EQ(pause("https://127.0.0.1/"), milliseconds(300));
    test::UnsetEnvironment("KELMORA_TEST_PAUSE_MS");
    EXPECT_EQ(pause("https://127.0.0.1/"), milliseconds(300));
}

}  // namespace
}  // namespace kel

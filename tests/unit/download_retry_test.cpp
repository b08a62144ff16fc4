#include "net/download_retry.h"
#include "common/timer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "net/download_failure.h"

namespace kel {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

// CTest labels of DownloadRetryTest: threads
TEST(DownloadRetryTest, ReadsRetryAfterAsSecondsOrAsADate) {
    // Sun, 06 Nov 1994 08:49:37 GMT
    const std::time_t now = 784111777;
    struct Case {
        const char* value;
        std::optional<long> seconds;
    };
    // The date 08:50:37 lies 60 seconds after the fixed time above. A number too large to hold
    // becomes one more than the limit, so it still counts as too long and does not wrap round to a
    // short wait.
    const Case cases[] = {
        {"1", 1},
        {" 120 ", 120},
        {"0", 0},
        {"99999999999999999999999", MaxRetryAfterSeconds + 1},
        {"Sun, 06 Nov 1994 08:50:37 GMT", 60},
        {"Sun, 06 Nov 1994 08:00:00 GMT", 0},  // already past
        {"", std::nullopt},
        {"-5", std::nullopt},
        {"soon", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(ParseRetryAfter(c.value, now), c.seconds) << c.value;
}

TEST(DownloadRetryTest, WaitsGrowAndTheServerMayAskForUpToTwoMinutes) {
    // Each step is three times the one before: 2, 6, 18.
    EXPECT_EQ(RetryWait(1, std::nullopt), seconds(2));
    EXPECT_EQ(RetryWait(2, std::nullopt), seconds(6));
    EXPECT_EQ(RetryWait(3, std::nullopt), seconds(18));
    // A server asking for no wait at all (0, or a date gone by) still gets the
    // first step: four requests in no time help nobody.
    EXPECT_EQ(RetryWait(2, 0), seconds(2));
    EXPECT_EQ(RetryWait(2, 1), seconds(2));
    // The server's 5 seconds replace the 6 of the second step, so a shorter wait is accepted down
    // to 2.
    EXPECT_EQ(RetryWait(2, 5), seconds(5));
    EXPECT_EQ(RetryWait(1, 120), seconds(120));
    EXPECT_EQ(RetryWait(1, 121), std::nullopt);
}

TEST(DownloadRetryTest, OnlyMomentaryFailuresAreTriedAgain) {
    using F = DownloadFailure;
    for (const F failure : {F::NoResponse, F::Refused, F::Timeout})
        EXPECT_TRUE(IsTransient(failure, 0)) << static_cast<int>(failure);
    for (const F failure : {F::Certificate, F::RefusedRedirect, F::TooManyRedirects, F::TooLarge,
                            F::PageFile, F::Stopped, F::None})
        EXPECT_FALSE(IsTransient(failure, 0)) << static_cast<int>(failure);
    for (const long status : {408, 429, 500, 502, 503, 504})
        EXPECT_TRUE(IsTransient(F::HttpStatus, status)) << status;
    for (const long status : {400, 401, 403, 404, 410, 501, 505})
        EXPECT_FALSE(IsTransient(F::HttpStatus, status)) << status;
}

TEST(DownloadRetryTest, StopRequestEndsAWaitAtOnce) {
    std::atomic<bool> stop{false};
    EXPECT_TRUE(WaitUnlessStopped(milliseconds(1), &stop));
    std::thread stopper([&stop] {
        std::this_thread::sleep_for(milliseconds(50));
        stop = true;
    });
    // The wait is an hour long, so the test ends quickly only if the stop set by the other thread
    // interrupts it.
    EXPECT_FALSE(WaitUnlessStopped(std::chrono::hours(1), &stop));
    stopper.join();
    EXPECT_FALSE(WaitUnlessStopped(std::chrono::hours(1), &stop));  // already set
}

}  // namespace
}  // namespace kel

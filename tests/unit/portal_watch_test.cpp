// What the pages of a run say about the portal: which failures are the
// portal's, when the run cools down and for how long, and when it gives up.
#include "harvest/pages/portal_watch.h"
#include "net/page_source.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kel {
namespace {

using std::chrono::milliseconds;
using std::chrono::minutes;
using std::chrono::seconds;
using V = PageVerdict;

TEST(PortalWatch, TellsThePortalsFailuresFromThePagesOwn) {
    struct Case {
        DownloadFailure Failure;
        long Status;
        PageVerdict Verdict;
    };
    const Case cases[] = {
        {DownloadFailure::None, 200, V::Read},
        {DownloadFailure::NoResponse, 0, V::PortalFailure},
        {DownloadFailure::Timeout, 0, V::PortalFailure},
        {DownloadFailure::Refused, 0, V::PortalFailure},
        {DownloadFailure::HttpStatus, 408, V::PortalFailure},
        {DownloadFailure::HttpStatus, 429, V::PortalFailure},
        {DownloadFailure::HttpStatus, 500, V::PortalFailure},
        {DownloadFailure::HttpStatus, 502, V::PortalFailure},
        {DownloadFailure::HttpStatus, 503, V::PortalFailure},
        {DownloadFailure::HttpStatus, 504, V::PortalFailure},
        {DownloadFailure::HttpStatus, 403, V::Forbidden},
        {DownloadFailure::HttpStatus, 404, V::OwnFailure},
        {DownloadFailure::HttpStatus, 410, V::OwnFailure},
        {DownloadFailure::HttpStatus, 501, V::OwnFailure},
        {DownloadFailure::TooLarge, 200, V::OwnFailure},
        {DownloadFailure::RefusedRedirect, 302, V::OwnFailure},
        {DownloadFailure::Stopped, 0, V::Stopped},
    };
    for (const Case& c : cases) {
        Page page;
        page.Download.Failure = c.Failure;
        page.Download.HttpStatus = c.Status;
        EXPECT_EQ(VerdictOf(page), c.Verdict) << static_cast<int>(c.Failure) << " " << c.Status;
    }
}

// Feeds `verdicts` and gives, after each, what the run would do next ("r"
// request, "c" cool down, "x" give up), waiting out each cool-down that falls
// due (with `retryAfter` as the portal's answer).
std::string Walk(PortalWatch& watch, const std::vector<PageVerdict>& verdicts,
                 std::vector<milliseconds>* coolDowns = nullptr,
                 std::optional<long> retryAfter = std::nullopt) {
    std::string next;
    for (PageVerdict verdict : verdicts) {
        watch.Note(verdict, {"HTTP 503", retryAfter});
        switch (watch.BeforeRequest()) {
            case PortalWatch::Next::Request:
                next += 'r';
                break;
            case PortalWatch::Next::CoolDown:
                next += 'c';
                if (coolDowns) coolDowns->push_back(watch.CoolDownLength());
                watch.CooledDown(watch.CoolDownLength());
                break;
            case PortalWatch::Next::GiveUp:
                next += 'x';
                break;
        }
    }
    return next;
}

TEST(PortalWatch, FivePortalFailuresCoolDownAndThePageAfterEachCoolDownDecides) {
    PortalWatch watch;
    std::vector<milliseconds> coolDowns;
    const std::vector<PageVerdict> down(11, V::PortalFailure);
    // Five failures, then one after each cool-down; after the sixth, no seventh.
    EXPECT_EQ(Walk(watch, down, &coolDowns), "rrrrccccccx");
    EXPECT_EQ(coolDowns, (std::vector<milliseconds>{minutes(1), minutes(2), minutes(5), minutes(10),
                                                    minutes(30), minutes(60)}));
}

TEST(PortalWatch, ReadsEndTheStreakButOnlyARunOfThemStartsTheLadderAgain) {
    struct Case {
        const char* Name;
        std::vector<PageVerdict> Verdicts;
        std::string Next;
        milliseconds LastCoolDown;
    };
    const auto f = V::PortalFailure;
    const auto r = V::Read;
    const Case cases[] = {
        // One page read between failures: the streak starts again, the ladder goes on.
        {"read after two cool-downs",
         {f, f, f, f, f, f, r, f, f, f, f, f},
         "rrrrccrrrrrc",
         minutes(5)},
        {"five reads after two cool-downs",
         {f, f, f, f, f, f, r, r, r, r, r, f, f, f, f, f},
         "rrrrccrrrrrrrrrc",
         minutes(1)},
        // A 404 is the page's own failure: it neither counts nor ends the streak.
        {"404 between failures", {f, f, f, f, V::OwnFailure, f}, "rrrrrc", minutes(1)},
        // The user's stop says nothing of the portal.
        {"stop between failures", {f, f, V::Stopped, f, f, f}, "rrrrrc", minutes(1)},
        // Four 403s in a row are members-only pages; the fifth makes all five a block.
        {"403s",
         {V::Forbidden, V::Forbidden, V::Forbidden, V::Forbidden, V::Forbidden},
         "rrrrc",
         minutes(1)},
        {"403s after failures", {f, f, V::Forbidden, V::Forbidden, f}, "rrrrr", {}},
        {"one 403 after a cool-down", {f, f, f, f, f, V::Forbidden, f}, "rrrrcrc", minutes(2)},
    };
    for (const Case& c : cases) {
        PortalWatch watch;
        std::vector<milliseconds> coolDowns;
        EXPECT_EQ(Walk(watch, c.Verdicts, &coolDowns), c.Next) << c.Name;
        EXPECT_EQ(coolDowns.empty() ? milliseconds() : coolDowns.back(), c.LastCoolDown) << c.Name;
    }
}

TEST(PortalWatch, AFlappingPortalClimbsTheLadderAndStaysOnItsTopStep) {
    PortalWatch watch;
    std::vector<milliseconds> coolDowns;
    std::vector<PageVerdict> flapping;
    for (int round = 0; round < 8; ++round) {
        flapping.insert(flapping.end(), 5, V::PortalFailure);
        flapping.push_back(V::Read);
    }
    const std::string next = Walk(watch, flapping, &coolDowns);
    EXPECT_EQ(next.find('x'), std::string::npos) << next;
    EXPECT_EQ(coolDowns,
              (std::vector<milliseconds>{minutes(1), minutes(2), minutes(5), minutes(10),
                                         minutes(30), minutes(60), minutes(60), minutes(60)}));
}

TEST(PortalWatch, AShortRetryAfterShortensEachWaitButNotThePatience) {
    // The clock moves on by each cool-down waited, as a run's does.
    PortalWatch::Clock::time_point now{};
    PortalWatch watch([&] { return now; });
    int coolDowns = 0;
    for (int i = 0; i < PortalFailuresBeforeCoolDown - 1; ++i)
        watch.Note(V::PortalFailure, {"HTTP 503", 1});
    for (;;) {
        watch.Note(V::PortalFailure, {"HTTP 503", 1});
        const PortalWatch::Next next = watch.BeforeRequest();
        if (next != PortalWatch::Next::CoolDown) break;
        ASSERT_EQ(watch.CoolDownLength(), seconds(2));
        now += watch.CoolDownLength();
        watch.CooledDown(watch.CoolDownLength());
        ++coolDowns;
    }
    // Two seconds at a time until the ladder's 108 minutes have passed.
    EXPECT_EQ(coolDowns, 108 * 60 / 2);
}

TEST(PortalWatch, ACoolDownFollowsTheLastAnswersRetryAfterWithinLimits) {
    struct Case {
        std::optional<long> RetryAfter;
        milliseconds Length;
    };
    const Case cases[] = {
        {std::nullopt, minutes(1)},
        {1800, minutes(30)},
        {7200, minutes(60)},  // never longer than an hour
        {1, seconds(2)},      // never shorter than the first retry wait
        {0, minutes(1)},      // no wait named: the ladder decides
    };
    for (const Case& c : cases) {
        PortalWatch watch;
        for (int i = 0; i < PortalFailuresBeforeCoolDown; ++i)
            watch.Note(V::PortalFailure, {"HTTP 503", c.RetryAfter});
        ASSERT_EQ(watch.BeforeRequest(), PortalWatch::Next::CoolDown);
        EXPECT_EQ(watch.CoolDownLength(), c.Length) << c.RetryAfter.value_or(-1);
        EXPECT_EQ(watch.Cause(), "HTTP 503");
    }
}

TEST(PortalWatch, TheFifth403InARowMakesTheWholeRunOf403sPortalFailures) {
    PortalWatch watch;
    std::vector<int> became;
    for (int i = 0; i < 6; ++i) became.push_back(watch.Note(V::Forbidden));
    EXPECT_EQ(became, (std::vector<int>{0, 0, 0, 0, 5, 1}));
    EXPECT_EQ(watch.Note(V::PortalFailure), 1);
    EXPECT_EQ(watch.Note(V::OwnFailure), 0);
}

}  // namespace
}  // namespace kel

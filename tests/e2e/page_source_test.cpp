#include "net/page_source.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <thread>

#include "support/sample_portal.h"
#include "support/temp_dir.h"

namespace kel {
namespace {

using Lines = std::vector<std::string>;
// No pause after a page and no wait before a retry (the portal is on this machine).
const TestWaits Unpaused{.PauseMs = 0, .RetryWaitMs = 0};

TEST(PageSourceTest, NetworkSourceReadsThePageFileAsLines) {
    TempDir pages, work;
    WriteFile(pages.File("a/index.html"), "one\r\ntwo\nthree\r");
    SamplePortal portal(pages.Path());
    NetworkPageSource source(work.File("tmp.dat"),
                             {.CaFile = portal.CaFile(), .Time = {.Waits = Unpaused}});

    const Page page = source.Fetch(portal.Url("/a/"), PageKind::Detail);
    EXPECT_TRUE(page.Download.Responded);
    EXPECT_EQ(page.Lines.Strings(), (Lines{"one", "two", "three"}));

    // A failed download leaves no page, never the previous one.
    portal.SetFault("/a/", "close-mid-body");
    const Page broken = source.Fetch(portal.Url("/a/"), PageKind::Listing);
    EXPECT_TRUE(broken.Download.Responded);
    EXPECT_TRUE(broken.Lines.empty());

    const std::string closed = "https://127.0.0.1:" + std::to_string(SamplePortal::ClosedPort());
    const Page refused = source.Fetch(closed + "/a/", PageKind::Telephone);
    EXPECT_FALSE(refused.Download.Responded);
    EXPECT_TRUE(refused.Lines.empty());
}

TEST(PageSourceTest, LoadingGivesWayToAStopOnlyOnceItsGraceHasRunOut) {
    TempDir pages, work;
    WriteFile(pages.File("a/index.html"), "one\ntwo\n");
    SamplePortal portal(pages.Path());
    const std::atomic<bool> stopRequested{true};
    for (const auto& [grace, whole] :
         {std::pair{std::chrono::milliseconds(std::chrono::hours(1)), true},
          std::pair{std::chrono::milliseconds(0), false}}) {
        PageStop stop(stopRequested, grace);
        NetworkPageSource source(work.File("tmp.dat"),
                                 {.CaFile = portal.CaFile(), .Time = {.Waits = {.PauseMs = 0}}},
                                 &stop);
        const Page page = source.Fetch(portal.Url("/a/"), PageKind::Detail);
        EXPECT_EQ(page.Read(), whole);
        EXPECT_EQ(page.Download.Failure, whole ? DownloadFailure::None : DownloadFailure::Stopped);
        EXPECT_EQ(page.Lines.Strings(), (whole ? Lines{"one", "two"} : Lines{}));
        EXPECT_EQ(stop.CutShort(), !whole);
    }
}

// CTest labels of RetryTest: threads
// A portal with one page, and a page source on it with the retry waits shortened.
class RetryTest : public ::testing::Test {
protected:
    RetryTest() { WriteFile(pages_.File("a/index.html"), "page"); }
    // Made on first use, with the waits as the test left them.
    NetworkPageSource& Source() {
        if (!source_)
            source_.emplace(work_.File("tmp.dat"), DownloadOptions{.CaFile = portal_.CaFile(),
                                                                   .Stop = &stop_,
                                                                   .Time = {.Waits = waits_}});
        return *source_;
    }
    Page FetchWith(const std::string& fault) {
        portal_.SetFault("/a/", fault);
        return Source().Fetch(portal_.Url("/a/"), PageKind::Detail);
    }
    size_t RequestsForPage() const { return portal_.Requests().size(); }

    TempDir pages_, work_;
    SamplePortal portal_{pages_.Path(), {"--bad-certificates"}};
    std::atomic<bool> stop_{false};
    TestWaits waits_ = Unpaused;
    std::optional<NetworkPageSource> source_;
};

TEST_F(RetryTest, MomentaryFailuresAreTriedAgainUpToThreeTimes) {
    struct Case {
        const char* fault;
        bool read;
        int attempts;
        long status;
        DownloadFailure failure;
        size_t requests;
    };
    using F = DownloadFailure;
    const Case cases[] = {
        {"", true, 1, 200, F::None, 1},
        {"flaky:2:503", true, 3, 200, F::None, 3},
        {"flaky:3:429", true, 4, 200, F::None, 4},
        // A kept connection that closes without an answer is reopened at once by
        // the download itself, so the first attempt makes two requests.
        {"flaky:2:reset", true, 2, 200, F::None, 3},
        {"retry-after:1:1", true, 2, 200, F::None, 2},
        {"flaky:4:502", false, 4, 502, F::HttpStatus, 4},  // gives up after the third retry
        {"status:404", false, 1, 404, F::HttpStatus, 1},   // not momentary: no retry
        {"status:410", false, 1, 410, F::HttpStatus, 1},
        {"downgrade", false, 1, 302, F::RefusedRedirect, 1},
        {"retry-after:121", false, 1, 503, F::HttpStatus, 1},  // longer than a run waits
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        const size_t before = RequestsForPage();
        const Page page = FetchWith(c.fault);
        EXPECT_EQ(page.Read(), c.read);
        EXPECT_EQ(page.Attempts, c.attempts);
        EXPECT_EQ(page.Download.HttpStatus, c.status);
        EXPECT_EQ(page.Download.Failure, c.failure);
        EXPECT_EQ(page.Download.Problem.empty(), c.read);
        EXPECT_EQ(RequestsForPage() - before, c.requests);
        // A read page is this page, never an error body.
        if (c.read) {
            EXPECT_EQ(page.Lines.Strings(), Lines{"page"});
        }
    }
}

// The run's time left counts a wait before a retry: each is told as it begins
// (its length) and when it is over (zero).
TEST_F(RetryTest, EachWaitBeforeARetryIsToldAsItBeginsAndEnds) {
    std::vector<std::chrono::milliseconds> told;
    NetworkPageSource source(
        work_.File("tmp.dat"),
        {.CaFile = portal_.CaFile(), .Time = {.Waits = {.PauseMs = 0, .RetryWaitMs = 20}}}, nullptr,
        [&](std::chrono::milliseconds wait) { told.push_back(wait); });
    portal_.SetFault("/a/", "flaky:2:503");
    EXPECT_TRUE(source.Fetch(portal_.Url("/a/"), PageKind::Detail).Read());
    ASSERT_EQ(told.size(), 4u);
    for (std::size_t i = 0; i < told.size(); ++i)
        EXPECT_EQ(told[i] > std::chrono::milliseconds::zero(), i % 2 == 0) << i;
}

TEST_F(RetryTest, StopRequestEndsTheWaitBeforeARetry) {
    waits_.RetryWaitMs.reset();  // the server's 60 s are waited in full
    std::thread stopper([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        stop_ = true;
    });
    const auto start = std::chrono::steady_clock::now();
    const Page page = FetchWith("retry-after:60");
    stopper.join();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
    EXPECT_FALSE(page.Read());
    EXPECT_EQ(page.Attempts, 1);
    EXPECT_EQ(RequestsForPage(), 1u);
}

TEST_F(RetryTest, CertificateFailureStopsWithItsOwnMessageAndNoRetry) {
    const std::string expired = portal_.ExpiredBase() + "/a/";
    try {
        Source().Fetch(expired, PageKind::Listing);
        ADD_FAILURE() << "no CertificateError";
    } catch (const CertificateError& e) {
        EXPECT_TRUE(std::string(e.what()).starts_with("サイトの証明書を確認できませんでした"));
    }
    EXPECT_EQ(portal_.BadCertificateConnections(), 1);
}

TEST(PageSourceTest, ShortenedPauseIsDecidedByTheHostThatAnswered) {
    TempDir pages, work;
    WriteFile(pages.File("a/index.html"), "page");
    SamplePortal portal(pages.Path());
    NetworkPageSource source(work.File("tmp.dat"),
                             {.CaFile = portal.CaFile(), .Time = {.Waits = {.PauseMs = 0}}});
    // A loopback URL answered by a host that is not loopback to the pause rule
    // (libcurl takes any *.localhost name to 127.0.0.1 itself).
    const std::string elsewhere = "http://a.localhost:" + std::to_string(portal.Port()) + "/a/";
    portal.SetFault("/moved/", "redirect:" + elsewhere);
    const auto start = std::chrono::steady_clock::now();
    const Page page = source.Fetch(portal.HttpBase() + "/moved/", PageKind::Detail);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
    EXPECT_EQ(page.Lines.Strings(), Lines{"page"});
}

TEST(PageSourceTest, LocalSourceServesSavedPagesAndRecordsUnreadableOnes) {
    TempDir dir;
    WriteFile(dir.File("detail.html"), "<html>\n</html>\n");
    LocalPageSource source;
    source.Add("https://portal.example/slnH1/", dir.File("detail.html"));
    source.Add("https://portal.example/slnH2/", dir.File("missing.html"));

    const Page saved = source.Fetch("https://portal.example/slnH1/", PageKind::Detail);
    EXPECT_TRUE(saved.Download.Responded);
    EXPECT_EQ(saved.Lines.Strings(), (Lines{"<html>", "</html>"}));

    const Page missing = source.Fetch("https://portal.example/slnH2/", PageKind::Detail);
    EXPECT_FALSE(missing.Download.Responded);
    EXPECT_TRUE(missing.Lines.empty());

    const Page unknown = source.Fetch("https://portal.example/other/", PageKind::Listing);
    EXPECT_FALSE(unknown.Download.Responded);
    EXPECT_EQ(source.Failures(), Lines{dir.File("missing.html")});
}

}  // namespace
}  // namespace kel

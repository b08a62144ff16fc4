// Page download against the sample portal: the page-file contract (this URL's whole
// body or no file), TLS trust, proxies, redirects and the bounded waits.
#include "net/download.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <set>

#include "support/environment.h"
#include "support/sample_portal.h"
#include "support/temp_dir.h"

namespace kel {
namespace {

// Sets an environment variable for one test.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        test::SetEnvironment(name, value.c_str());
    }
    ~ScopedEnv() { test::UnsetEnvironment(name_); }

private:
    // Only the pointer is kept, so the name must outlive the object; the tests pass string
    // literals.
    const char* name_;
};

// A UTF-8 page of mixed line ends, long enough to arrive in many chunks.
std::string Utf8Page() {
    std::string page = "<html>\r\n<title>サロン一覧</title>\n";
    // Each entry is 31 bytes plus the digits of its number, so the page comes to about 139 KB. The
    // text depends on nothing but the loop, so the copy written for the portal and the one a test
    // compares against are equal.
    for (int i = 0; i < 4000; ++i) page += "<li>髪工房 " + std::to_string(i) + " ★ café</li>\r\n";
    return page + "</html>";
}

// One portal serves the whole suite, while every test gets its own work folder and page file.
// Faults are cleared before each test, but the portal's request log carries on, so a test that
// reads it must allow for earlier entries.
class DownloadTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The folder comes first because the portal is started on its path.
        pages_ = std::make_unique<TempDir>();
        WriteFile(pages_->File("utf8.html"), Utf8Page());
        WriteFile(pages_->File("empty.html"), "");
        WriteFile(pages_->File("short.html"), "short");
        WriteFile(pages_->File("steady.html"), std::string(480, 'x'));
        WriteFile(pages_->File("error.html"), "<html>処理中にエラーが発生しました</html>");
        portal_ = std::make_unique<SamplePortal>(pages_->Path(),
                                                 std::vector<std::string>{"--bad-certificates"});
    }
    static void TearDownTestSuite() {
        // Reverse order of the setup: the portal goes before the folder it serves.
        portal_.reset();
        pages_.reset();
    }
    // A fault set by one test would otherwise still be in force on the shared portal when the next
    // one runs.
    void SetUp() override { portal_->ClearFaults(); }

    DownloadOptions Trusted() const { return {.CaFile = portal_->CaFile()}; }
    bool Fetch(const std::string& target, const DownloadOptions& options) {
        // True means that a page was saved, not that the status was a success: the tests below
        // expect true for a 500 and a 404.
        return DownloadToFile(portal_->Url(target), page_, options);
    }
    bool PageExists() const { return std::filesystem::exists(page_); }

    // Static because SetUpTestSuite runs before any fixture object exists.
    static std::unique_ptr<TempDir> pages_;
    static std::unique_ptr<SamplePortal> portal_;
    TempDir work_;
    // Must stay below work_: members are initialised in order of declaration, and this path is
    // built from that folder.
    std::string page_ = work_.File("tmp.dat");
};

std::unique_ptr<TempDir> DownloadTest::pages_;
std::unique_ptr<SamplePortal> DownloadTest::portal_;

TEST_F(DownloadTest, SavesBodiesUnchanged) {
    struct Case {
        const char* target;
        const char* fault;
        std::string body;
    };
    std::string binary;
    // 16 rounds of the 256 byte values make 4096 bytes, which must equal the body the portal sends
    // for the "binary" fault.
    for (int round = 0; round < 16; ++round)
        for (int byte = 0; byte < 256; ++byte) binary += static_cast<char>(byte);
    const Case cases[] = {
        {"/utf8.html", "", Utf8Page()},
        {"/empty.html", "", ""},
        // NUL bytes and all: the file holds what the server sent.
        {"/binary", "binary", binary},
        // The status is not examined; an error page is saved like any other.
        {"/error.html", "status-500", "<html>処理中にエラーが発生しました</html>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        portal_->SetFault(c.target, c.fault);
        EXPECT_TRUE(Fetch(c.target, Trusted()));
        // The page file is reused from case to case, so /empty.html also has to wipe the long page
        // saved before it. A file that yields no value is unequal even to an empty body, so an
        // absent file fails here.
        EXPECT_EQ(ReadFile(page_), c.body);
    }
    // A missing page: the server's own 404 page is saved.
    EXPECT_TRUE(Fetch("/missing.html", Trusted()));
    EXPECT_NE(ReadFile(page_).value_or("").find("Not Found"), std::string::npos);
}

TEST_F(DownloadTest, SecondDownloadReplacesTheFirstEntirely) {
    // The long page goes first: if the second download wrote over it without truncating, its tail
    // would follow "short".
    ASSERT_TRUE(Fetch("/utf8.html", Trusted()));
    ASSERT_TRUE(Fetch("/short.html", Trusted()));
    EXPECT_EQ(ReadFile(page_), "short");
}

TEST_F(DownloadTest, FailedDownloadLeavesNoPageFileAndSaysWhy) {
    struct Case {
        const char* name;
        std::string url;
        const char* fault;
        DownloadOptions options;
        bool responded;
        DownloadFailure failure;
    };
    using F = DownloadFailure;
    const std::string closed = "https://127.0.0.1:" + std::to_string(SamplePortal::ClosedPort());
    const Case cases[] = {
        {"refused", closed + "/utf8.html", "", Trusted(), false, F::Refused},
        {"unresolvable host", "https://no-such-host.invalid/", "", Trusted(), false, F::NoResponse},
#ifndef _WIN32  // wine's TLS layer checks no chain against the system's store
        // Without the portal's CA its certificate is not trusted.
        {"untrusted certificate", portal_->Url("/utf8.html"), "", {}, false, F::Certificate},
#endif
        {"expired certificate", portal_->ExpiredBase() + "/utf8.html", "", Trusted(), false,
         F::Certificate},
        {"wrong-host certificate", portal_->WrongHostBase() + "/utf8.html", "", Trusted(), false,
         F::Certificate},
        {"closed mid-body", portal_->Url("/utf8.html"), "close-mid-body", Trusted(), true,
         F::NoResponse},
        {"reset mid-body", portal_->Url("/utf8.html"), "reset-mid-body", Trusted(), true,
         F::NoResponse},
        {"closed without an answer", portal_->Url("/utf8.html"), "flaky:1:reset", Trusted(), false,
         F::NoResponse},
        {"redirect loop", portal_->Url("/utf8.html"), "redirect-loop", Trusted(), true,
         F::TooManyRedirects},
        {"https to http", portal_->Url("/utf8.html"), "downgrade", Trusted(), true,
         F::RefusedRedirect},
        {"not http", "file:///etc/hostname", "", Trusted(), false, F::RefusedRedirect},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        portal_->SetFault("/utf8.html", c.fault);
        WriteFile(page_, "the previous page");  // must not be read as this URL's page
        const DownloadResult result = Downloader(c.options).Fetch(c.url, page_);
        EXPECT_EQ(result.Responded, c.responded);
        EXPECT_EQ(result.Failure, c.failure);
        EXPECT_FALSE(result.Problem.empty());
        EXPECT_FALSE(PageExists());
    }
}

TEST_F(DownloadTest, CertificateFailureNamesTheHostAndTheReason) {
    struct Case {
        std::string base;
        const char* reason;
    };
    for (const Case& c : {Case{portal_->ExpiredBase(), ExpiredCertificateWords},
                          Case{portal_->WrongHostBase(), "127.0.0.1"}}) {
        SCOPED_TRACE(c.base);
        const DownloadResult result = Downloader(Trusted()).Fetch(c.base + "/short.html", page_);
        EXPECT_TRUE(result.Problem.starts_with("サイトの証明書を確認できませんでした"))
            << result.Problem;
        EXPECT_NE(result.Problem.find("127.0.0.1"), std::string::npos) << result.Problem;
        EXPECT_NE(result.Problem.find(c.reason), std::string::npos) << result.Problem;
    }
}

TEST_F(DownloadTest, ErrorStatusIsSavedAndReported) {
    portal_->SetFault("/error.html", "status:503");
    const DownloadResult result = Downloader(Trusted()).Fetch(portal_->Url("/error.html"), page_);
    EXPECT_TRUE(result.Responded);
    EXPECT_EQ(result.HttpStatus, 503);
    // An error status is the one failure here that keeps its page file, so a caller has to look at
    // Failure and not only at whether the file exists.
    EXPECT_EQ(result.Failure, DownloadFailure::HttpStatus);
    EXPECT_NE(result.Problem.find("503"), std::string::npos);
    EXPECT_EQ(ReadFile(page_), "<html>処理中にエラーが発生しました</html>");

    portal_->SetFault("/error.html", "retry-after:7");
    EXPECT_EQ(Downloader(Trusted()).Fetch(portal_->Url("/error.html"), page_).RetryAfterSeconds, 7);
}

TEST_F(DownloadTest, ConsecutivePagesShareOneConnectionPerHost) {
    // 127.0.0.1 and localhost are two hosts to the client, on the one server.
    const std::string other = "https://localhost:" + std::to_string(portal_->Port());
    portal_->SetFault("/moved", "redirect:" + other + "/short.html");
    // One object makes all four fetches, because connections are shared within a Downloader.
    Downloader downloader(Trusted());
    // The log already holds the requests of earlier tests, so the checks below count from this
    // point.
    const size_t before = portal_->Requests().size();
    for (const std::string target : {"/short.html", "/utf8.html", "/moved", "/empty.html"})
        ASSERT_TRUE(downloader.Fetch(portal_->Url(target), page_).Read()) << target;
    const auto requests = portal_->Requests();
    // Four fetches give five requests, since /moved is followed to a second host. This is an
    // ASSERT because the lines below index up to before + 4.
    ASSERT_EQ(requests.size(), before + 5);
    const int first = requests[before].Connection;
    EXPECT_EQ(requests[before + 1].Connection, first);
    EXPECT_EQ(requests[before + 2].Connection, first);  // /moved
    EXPECT_NE(requests[before + 3].Connection, first);  // /short.html on localhost
    EXPECT_EQ(requests[before + 4].Connection, first);  // back on 127.0.0.1
}

TEST_F(DownloadTest, ConnectionClosedByThePortalIsReplacedWithoutAFailure) {
    TempDir pages;
    WriteFile(pages.File("a.html"), "a");
    // A portal of its own, as the request limit is given at its start and would otherwise apply to
    // the other tests too.
    SamplePortal portal(pages.Path(), {"--requests-per-connection", "2"});
    Downloader downloader({.CaFile = portal.CaFile()});
    for (int i = 0; i < 7; ++i) {
        const DownloadResult result = downloader.Fetch(portal.Url("/a.html"), page_);
        ASSERT_TRUE(result.Read()) << i << ": " << result.Problem;
        EXPECT_EQ(ReadFile(page_), "a");
    }
    const auto requests = portal.Requests();
    ASSERT_EQ(requests.size(), 7u);  // nothing failed, so nothing was asked twice
    // Compares each request with the first of its pair: 5 goes with 4, while 6 stands alone. Seven
    // requests thus use connections in groups of 2, 2, 2 and 1.
    for (size_t i = 0; i < requests.size(); ++i)
        EXPECT_EQ(requests[i].Connection, requests[i - i % 2].Connection) << i;
    // Without this check, seven requests on a single connection would pass the loop above.
    EXPECT_NE(requests[0].Connection, requests[2].Connection);
}

TEST_F(DownloadTest, StalledServerEndsWithinTheStallTimeout) {
    DownloadOptions options = Trusted();
    options.Time.Waits.StallSeconds = 1;
    // A drip of a few bytes a second is as good as a stall.
    for (const char* fault : {"stall", "hang", "drip:2"}) {
        SCOPED_TRACE(fault);
        portal_->SetFault("/utf8.html", fault);
        const auto start = std::chrono::steady_clock::now();
        const DownloadResult result = Downloader(options).Fetch(portal_->Url("/utf8.html"), page_);
        // Far below the default 30 s: the shortened limit applied.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
        EXPECT_EQ(result.Failure, DownloadFailure::Timeout);
        EXPECT_FALSE(PageExists());
    }
}

TEST_F(DownloadTest, StopRequestEndsASilentTransferAfterItsGrace) {
    // No shortened stall limit: only the stop request can end the wait early.
    std::atomic<bool> stop{true};
    DownloadOptions options = Trusted();
    // The options hold a pointer, so the flag must live until the last fetch that uses them.
    options.Stop = &stop;
    options.StopGraceSeconds = 1;
    portal_->SetFault("/utf8.html", "hang");
    const auto start = std::chrono::steady_clock::now();
    Fetch("/utf8.html", options);
    // 30 s is the default stall limit, so an end before that comes from the stop request and its
    // grace of 1 s.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
    EXPECT_FALSE(PageExists());

    // A page that keeps arriving within the grace is still read whole.
    options.StopGraceSeconds = 30;
    portal_->SetFault("/steady.html", "slow:100");
    EXPECT_TRUE(Fetch("/steady.html", options));
    EXPECT_EQ(ReadFile(page_), std::string(480, 'x'));
}

TEST_F(DownloadTest, SlowButSteadyTransferIsNotCutOff) {
    DownloadOptions options = Trusted();
    options.Time.Waits.StallSeconds = 1;
    portal_->SetFault("/steady.html", "slow:50");  // 320 bytes a second, above the 100 floor
    EXPECT_TRUE(Fetch("/steady.html", options));
    EXPECT_EQ(ReadFile(page_), std::string(480, 'x'));
}

TEST_F(DownloadTest, OversizedBodyIsAbandoned) {
    // Announced by its length, or only noticed while it streams in.
    for (const char* fault : {"huge:17", "huge-unsized:17"}) {
        SCOPED_TRACE(fault);
        portal_->SetFault("/huge", fault);
        const DownloadResult result = Downloader(Trusted()).Fetch(portal_->Url("/huge"), page_);
        EXPECT_TRUE(result.Responded);
        EXPECT_EQ(result.Failure, DownloadFailure::TooLarge);
        EXPECT_FALSE(PageExists());
    }
#ifndef _WIN32  // under wine, Windows' TLS layer takes a body ended by the close for a cut one
    portal_->SetFault("/huge", "huge-unsized:2");  // large but allowed
    EXPECT_TRUE(Fetch("/huge", Trusted()));
    EXPECT_EQ(std::filesystem::file_size(page_), 2u * 1024 * 1024);
#endif
}

TEST_F(DownloadTest, EnvironmentProxiesAreIgnored) {
    // Nothing listens on this port, so a download that went through the proxy would fail.
    const std::string proxy = "http://127.0.0.1:" + std::to_string(SamplePortal::ClosedPort());
    const ScopedEnv https("https_proxy", proxy), all("ALL_PROXY", proxy);
    EXPECT_TRUE(Fetch("/short.html", Trusted()));
    EXPECT_EQ(ReadFile(page_), "short");
}

TEST_F(DownloadTest, UnwritablePageFileIsALocalFaultNotAPortalFailure) {
    WriteFile(work_.File("plain-file"), "");
    // Two ways for the open to fail: the folder does not exist, or a plain file stands where the
    // folder should be.
    const std::string places[] = {work_.File("no-such-folder/tmp.dat"),
                                  work_.File("plain-file/tmp.dat")};
    for (const std::string& path : places) {
        SCOPED_TRACE(path);
        try {
            DownloadToFile(portal_->Url("/utf8.html"), path, Trusted());
            // Reached only when nothing was thrown; a plain false return would count as a portal
            // failure and also has to fail the test.
            ADD_FAILURE() << "no error for a page file that cannot be written";
        } catch (const PageFileError& error) {
            EXPECT_EQ(error.Path(), path);
            EXPECT_NE(error.Error(), 0);
        }
        EXPECT_FALSE(std::filesystem::exists(path));
    }
    // A portal that does not answer is still no local fault.
    const std::string closed = "https://127.0.0.1:" + std::to_string(SamplePortal::ClosedPort());
    // This page path cannot be written either, yet the call returns false instead of throwing:
    // with no answer there is nothing to save, and the failure stays the portal's.
    EXPECT_FALSE(DownloadToFile(closed + "/", work_.File("no-such-folder/tmp.dat"), Trusted()));
}

TEST_F(DownloadTest, SendsOneOfTheBrowserUserAgents) {
    // Each Fetch is a separate download with its own choice of agent; a dozen of them give the
    // choice room to vary.
    for (int i = 0; i < 12; ++i) ASSERT_TRUE(Fetch("/short.html", Trusted()));
    std::set<std::string> agents;
    // Reads the whole log, so requests for /short.html from earlier tests of the suite count as
    // well.
    for (const auto& request : portal_->Requests())
        if (request.Target == "/short.html") agents.insert(request.UserAgent);
    EXPECT_GT(agents.size(), 1u);  // chosen per download
    for (const std::string& agent : agents) {
        EXPECT_TRUE(agent.starts_with("Mozilla/5.0 (Windows NT ")) << agent;
        EXPECT_TRUE(agent.find(" Safari/537.36 Edge/") != std::string::npos) << agent;
    }
}

}  // namespace
}  // namespace kel

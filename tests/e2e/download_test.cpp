// Page download against the sample portal: the page-file contract (this URL's whole
// body or no file), TLS trust, proxies, redirects and the bounded waits.
#include "common/download.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <set>

#include "support/sample_portal.h"
#include "support/temp_dir.h"

namespace kel {
namespace {

// Sets an environment variable for one test.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() { unsetenv(name_); }

private:
    const char* name_;
};

// A UTF-8 page of mixed line ends, long enough to arrive in many chunks.
std::string Utf8Page() {
    std::string page = "<html>\r\n<title>サロン一覧</title>\n";
    for (int i = 0; i < 4000; ++i) page += "<li>髪工房 " + std::to_string(i) + " ★ café</li>\r\n";
    return page + "</html>";
}

class DownloadTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        pages_ = std::make_unique<TempDir>();
        WriteFile(pages_->File("utf8.html"), Utf8Page());
        WriteFile(pages_->File("empty.html"), "");
        WriteFile(pages_->File("short.html"), "short");
        WriteFile(pages_->File("steady.html"), std::string(480, 'x'));
        WriteFile(pages_->File("error.html"), "<html>処理中にエラーが発生しました</html>");
        portal_ = std::make_unique<SamplePortal>(pages_->Path());
    }
    static void TearDownTestSuite() {
        portal_.reset();
        pages_.reset();
    }
    void SetUp() override { portal_->ClearFaults(); }

    DownloadOptions Trusted() const { return {.CaFile = portal_->CaFile()}; }
    bool Fetch(const std::string& target, const DownloadOptions& options) {
        return DownloadToFile(portal_->Url(target), page_, options);
    }
    bool PageExists() const { return std::filesystem::exists(page_); }

    static std::unique_ptr<TempDir> pages_;
    static std::unique_ptr<SamplePortal> portal_;
    TempDir work_;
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
        EXPECT_EQ(ReadFile(page_), c.body);
    }
    // A missing page: the server's own 404 page is saved.
    EXPECT_TRUE(Fetch("/missing.html", Trusted()));
    EXPECT_NE(ReadFile(page_).value_or("").find("Not Found"), std::string::npos);
}

TEST_F(DownloadTest, SecondDownloadReplacesTheFirstEntirely) {
    ASSERT_TRUE(Fetch("/utf8.html", Trusted()));
    ASSERT_TRUE(Fetch("/short.html", Trusted()));
    EXPECT_EQ(ReadFile(page_), "short");
}

TEST_F(DownloadTest, FailedDownloadLeavesNoPageFile) {
    struct Case {
        const char* name;
        std::string url;
        const char* fault;
        DownloadOptions options;
        bool responded;
    };
    const std::string closed = "https://127.0.0.1:" + std::to_string(SamplePortal::ClosedPort());
    const Case cases[] = {
        {"refused", closed + "/utf8.html", "", Trusted(), false},
        {"unresolvable host", "https://no-such-host.invalid/", "", Trusted(), false},
        // Without the portal's CA its certificate is not trusted.
        {"untrusted certificate", portal_->Url("/utf8.html"), "", {}, false},
        {"closed mid-body", portal_->Url("/utf8.html"), "close-mid-body", Trusted(), true},
        {"reset mid-body", portal_->Url("/utf8.html"), "reset-mid-body", Trusted(), true},
        {"redirect loop", portal_->Url("/utf8.html"), "redirect-loop", Trusted(), true},
        {"not http", "file:///etc/hostname", "", Trusted(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        portal_->SetFault("/utf8.html", c.fault);
        WriteFile(page_, "the previous page");  // must not be read as this URL's page
        EXPECT_EQ(DownloadToFile(c.url, page_, c.options), c.responded);
        EXPECT_FALSE(PageExists());
    }
}

TEST_F(DownloadTest, FollowsRedirectsAndPlainHttp) {
    portal_->SetFault("/moved", "redirect:" + portal_->Url("/short.html"));
    EXPECT_TRUE(DownloadToFile(portal_->HttpBase() + "/moved", page_, Trusted()));
    EXPECT_EQ(ReadFile(page_), "short");
    const auto requests = portal_->Requests();
    ASSERT_GE(requests.size(), 2u);
    EXPECT_EQ(requests[requests.size() - 2].Target, "/moved");
    EXPECT_EQ(requests.back().Target, "/short.html");
}

TEST_F(DownloadTest, StalledServerEndsWithinTheStallTimeout) {
    const ScopedEnv stall("KELMORA_TEST_STALL_SECONDS", "1");
    for (const char* fault : {"stall", "hang"}) {
        SCOPED_TRACE(fault);
        portal_->SetFault("/utf8.html", fault);
        const auto start = std::chrono::steady_clock::now();
        Fetch("/utf8.html", Trusted());
        // Far below the default 60 s: the shortened limit applied.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
        EXPECT_FALSE(PageExists());
    }
}

TEST_F(DownloadTest, StopRequestEndsASilentTransferAfterItsGrace) {
    // No shortened stall limit: only the stop request can end the wait early.
    std::atomic<bool> stop{true};
    DownloadOptions options = Trusted();
    options.Stop = &stop;
    options.StopGraceSeconds = 1;
    portal_->SetFault("/utf8.html", "hang");
    const auto start = std::chrono::steady_clock::now();
    Fetch("/utf8.html", options);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
    EXPECT_FALSE(PageExists());

    // A page that keeps arriving within the grace is still read whole.
    options.StopGraceSeconds = 30;
    portal_->SetFault("/steady.html", "slow:100");
    EXPECT_TRUE(Fetch("/steady.html", options));
    EXPECT_EQ(ReadFile(page_), std::string(480, 'x'));
}

TEST_F(DownloadTest, SlowButSteadyTransferIsNotCutOff) {
    const ScopedEnv stall("KELMORA_TEST_STALL_SECONDS", "1");
    portal_->SetFault("/steady.html", "slow:100");  // 16 bytes every 100 ms for 3 s
    EXPECT_TRUE(Fetch("/steady.html", Trusted()));
    EXPECT_EQ(ReadFile(page_), std::string(480, 'x'));
}

TEST_F(DownloadTest, OversizedBodyIsAbandoned) {
    // Announced by its length, or only noticed while it streams in.
    for (const char* fault : {"huge:65", "huge-unsized:65"}) {
        SCOPED_TRACE(fault);
        portal_->SetFault("/huge", fault);
        EXPECT_TRUE(Fetch("/huge", Trusted()));
        EXPECT_FALSE(PageExists());
    }
    portal_->SetFault("/huge", "huge-unsized:2");  // large but allowed
    EXPECT_TRUE(Fetch("/huge", Trusted()));
    EXPECT_EQ(std::filesystem::file_size(page_), 2u * 1024 * 1024);
}

TEST_F(DownloadTest, EnvironmentProxiesAreIgnored) {
    const std::string proxy = "http://127.0.0.1:" + std::to_string(SamplePortal::ClosedPort());
    const ScopedEnv https("https_proxy", proxy), all("ALL_PROXY", proxy);
    EXPECT_TRUE(Fetch("/short.html", Trusted()));
    EXPECT_EQ(ReadFile(page_), "short");
}

TEST_F(DownloadTest, UnwritablePageFileIsALocalFaultNotAPortalFailure) {
    WriteFile(work_.File("plain-file"), "");
    const std::string places[] = {work_.File("no-such-folder/tmp.dat"),
                                  work_.File("plain-file/tmp.dat")};
    for (const std::string& path : places) {
        SCOPED_TRACE(path);
        try {
            DownloadToFile(portal_->Url("/utf8.html"), path, Trusted());
            ADD_FAILURE() << "no error for a page file that cannot be written";
        } catch (const PageFileError& error) {
            EXPECT_EQ(error.Path(), path);
            EXPECT_NE(error.Error(), 0);
        }
        EXPECT_FALSE(std::filesystem::exists(path));
    }
    // A portal that does not answer is still no local fault.
    const std::string closed = "https://127.0.0.1:" + std::to_string(SamplePortal::ClosedPort());
    EXPECT_FALSE(DownloadToFile(closed + "/", work_.File("no-such-folder/tmp.dat"), Trusted()));
}

TEST_F(DownloadTest, SendsOneOfTheBrowserUserAgents) {
    for (int i = 0; i < 12; ++i) ASSERT_TRUE(Fetch("/short.html", Trusted()));
    std::set<std::string> agents;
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

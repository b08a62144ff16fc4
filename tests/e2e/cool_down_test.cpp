// Whole runs of kelmora-cli against a portal that fails as a whole rather than
// page by page: every page in error, a block, maintenance pages served as
// pages, a maintenance for a while and one that never ends. The waits and
// cool-downs are shortened (loopback only); what is checked is how the run
// ends, what it reports and how many requests it sends into the failing portal.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "harvest/output/output_file.h"
#include "platform/line_list.h"
#include "support/cli_install.h"
#include "support/environment.h"
#include "support/sample_portal.h"

namespace kel {
namespace {

// Every category of two prefectures: 12 listing pages of 2 or 3 salons each.
const std::vector<std::string> Wide = {"-c", "all", "-a", "北海道,東京都"};
// One listing page of 20 hair salons.
const std::vector<std::string> Long = {"-c", "ヘアサロン", "-a", "愛知県"};

// The exit codes of the ends below, as the command line gives them.
enum Exit { Written = 0, Unreachable = 4, PagesMissing = 7 };

const char* const CoolingDown = "サイトが応答しません（";
const char* const UnreachableText = "サイトへのアクセスができませんでした。";
const char* const PagesMissingText = "取得は終わりましたが、読み込めなかったページがあります。";

// CTest labels of CoolDown: long
class CoolDown : public testing::Test {
protected:
    static void SetUpTestSuite() {
        test::SetEnvironment("KELMORA_TEST_PAUSE_MS", "0");
        test::SetEnvironment("KELMORA_TEST_RETRY_WAIT_MS", "0");
        test::SetEnvironment("KELMORA_TEST_COOLDOWN_MS", "20");
    }

    ProgramResult Harvest(const SamplePortal& portal, const std::vector<std::string>& selection,
                          const std::string& output, std::vector<std::string> extra = {}) const {
        return cli_.Harvest(portal, selection, output, extra);
    }

    // The file's lines after its header; fails the test unless it is whole.
    std::vector<std::string> Records(const std::string& output) const {
        const std::string csv = ReadFile(cli_.File(output)).value_or("");
        EXPECT_TRUE(csv.starts_with(CsvHeaderLine() + "\r\n")) << output;
        EXPECT_TRUE(csv.ends_with("\r\n")) << output;
        std::vector<std::string> lines = SplitLines(csv);
        if (!lines.empty()) lines.erase(lines.begin());
        return lines;
    }

    // The pages in the failure report of `output`.
    int FailedPages(const std::string& output) const {
        const std::vector<std::string> lines =
            SplitLines(ReadFile(cli_.File(output + ".failed.tsv")).value_or(""));
        return lines.empty() ? 0 : static_cast<int>(lines.size()) - 1;
    }

    CliInstall cli_;
};

TEST_F(CoolDown, EachShapeOfFailureEndsAsItShouldWithinItsRequestBudget) {
    struct Shape {
        const char* Name;
        const std::vector<std::string>& Selection;
        std::vector<std::pair<std::string, std::string>> Faults;  // key, mode
        int ExitCode;
        const char* Message;  // what the end says
        bool CoolsDown;
        int Failed;  // pages in the failure report
        int Budget;  // the run sends fewer requests than this
    };
    const std::vector<std::pair<std::string, std::string>> detailKeys = {{"*/slnH*", ""},
                                                                         {"/clinic/*", ""}};
    const auto details = [&](const std::string& mode) {
        auto faults = detailKeys;
        for (auto& fault : faults) fault.second = mode;
        return faults;
    };
    const auto listings = [](const std::string& mode) {
        std::vector<std::pair<std::string, std::string>> faults;
        for (const char* key : {"/pre*", "/g-*", "/relax/*", "/esthe/*", "/prefecture*"})
            faults.emplace_back(key, mode);
        return faults;
    };
    // A portal down for good: five pages fail, then one after each of the six
    // cool-downs, and the twelfth page is never asked for. Four attempts a page
    // when the status is momentary, one when it is not or the wait asked is too long.
    const Shape shapes[] = {
        {"every page 503", Wide, {{"*", "status:503"}}, Unreachable, UnreachableText, true, 11, 45},
        {"every page 500", Wide, {{"*", "status-500"}}, Unreachable, UnreachableText, true, 11, 45},
        {"429 with Retry-After",
         Wide,
         {{"*", "retry-after:1::429"}},
         Unreachable,
         UnreachableText,
         true,
         11,
         45},
        {"429 asking for an hour",
         Wide,
         {{"*", "retry-after:3600::429"}},
         Unreachable,
         UnreachableText,
         true,
         11,
         12},
        {"every page 403", Wide, {{"*", "status:403"}}, Unreachable, UnreachableText, true, 11, 12},
        {"every page 200 and empty",
         Wide,
         {{"*", "empty"}},
         Unreachable,
         UnreachableText,
         true,
         11,
         12},
        {"every page a maintenance page",
         Wide,
         {{"*", "maintenance-page"}},
         Unreachable,
         UnreachableText,
         true,
         11,
         12},
        {"listing pages only, 503", Wide, listings("status:503"), Unreachable, UnreachableText,
         true, 11, 45},
        // In the walk each listing read ends the streak of its salons' failures (at
        // most 3); in their second try, one after another, a listing page read
        // before is asked after each five: it answers, so the pages failed on their
        // own, and each of them is tried without a cool-down.
        {"detail pages only, a maintenance page", Wide, details("maintenance-page"), PagesMissing,
         PagesMissingText, false, 27, 12 + 27 * 2 + 6},
        {"detail pages only, 503", Wide, details("status:503"), PagesMissing, PagesMissingText,
         false, 27, 12 + 27 * 4 * 2 + 6},
        // Twenty salons of one listing: 503 is the portal's failure, 404 each page's own.
        {"twenty salons 503", Long, details("status:503"), Unreachable, UnreachableText, true, 11,
         1 + 11 * 4 + 1},
        // A page's own failure gets no second try; the run still says pages are missing.
        {"twenty salons 404", Long, details("status-404"), PagesMissing, PagesMissingText, false,
         20, 22},
    };
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.Name);
        SamplePortal portal(KELMORA_SAMPLE_SITE_DIR);
        for (const auto& [key, mode] : shape.Faults) portal.SetFault(key, mode);
        const ProgramResult run = Harvest(portal, shape.Selection, "out.csv");
        EXPECT_EQ(run.ExitCode, shape.ExitCode) << run.Errors;
        EXPECT_NE(run.Errors.find(shape.Message), std::string::npos) << run.Errors;
        EXPECT_EQ(run.Errors.find(CoolingDown) != std::string::npos, shape.CoolsDown) << run.Errors;
        EXPECT_EQ(FailedPages("out.csv"), shape.Failed);
        EXPECT_LT(static_cast<int>(portal.Requests().size()), shape.Budget);
        EXPECT_TRUE(Records("out.csv").empty());
    }
}

TEST_F(CoolDown, AMaintenanceForAWhileIsRiddenOutAndTheRunCarriesOn) {
    SamplePortal portal(KELMORA_SAMPLE_SITE_DIR);
    ASSERT_EQ(Harvest(portal, Wide, "healthy.csv").ExitCode, Written);
    const std::vector<std::string> healthy = Records("healthy.csv");
    const int before = static_cast<int>(portal.Requests().size());

    // Eight requests into the run the portal goes into maintenance for a second;
    // the first cool-down (1.5 s) outlasts it.
    test::SetEnvironment("KELMORA_TEST_COOLDOWN_MS", "1500");
    portal.SetFault("*", "maintenance:" + std::to_string(before + 8) + ":1");
    const ProgramResult run = Harvest(portal, Wide, "out.csv");
    test::SetEnvironment("KELMORA_TEST_COOLDOWN_MS", "20");

    EXPECT_EQ(run.ExitCode, Written) << run.Errors;
    EXPECT_NE(run.Errors.find("サイトが応答しません（HTTP 503）。"), std::string::npos)
        << run.Errors;
    EXPECT_NE(run.Errors.find("失敗したページを再取得しています ("), std::string::npos)
        << run.Errors;
    EXPECT_LE(portal.MaintenanceAnswers(), 30);
    EXPECT_EQ(FailedPages("out.csv"), 0);

    // Every record of the healthy run, the salons read on their second try last:
    // the file is the healthy one with those lines moved, in their order, to its end.
    const std::vector<std::string> records = Records("out.csv");
    std::vector<std::string> sortedRecords = records, sortedHealthy = healthy;
    std::ranges::sort(sortedRecords);
    std::ranges::sort(sortedHealthy);
    ASSERT_EQ(sortedRecords, sortedHealthy);
    // The walk's records: the longest beginning of the file in the healthy order.
    std::size_t walked = 0;
    for (std::size_t at = 0; at < healthy.size() && walked < records.size(); ++at)
        if (healthy[at] == records[walked]) ++walked;
    const std::vector<std::string> retried(records.begin() + walked, records.end());
    EXPECT_FALSE(retried.empty());
    std::vector<std::string> expected;
    for (const std::string& line : healthy)
        if (std::ranges::find(retried, line) == retried.end()) expected.push_back(line);
    for (const std::string& line : healthy)
        if (std::ranges::find(retried, line) != retried.end()) expected.push_back(line);
    EXPECT_EQ(records, expected);
}

TEST_F(CoolDown, APortalThatNeverComesBackEndsTheRunWholeAndAResumeCompletesIt) {
    SamplePortal portal(KELMORA_SAMPLE_SITE_DIR);
    ASSERT_EQ(Harvest(portal, Wide, "healthy.csv").ExitCode, Written);
    const std::string healthy = ReadFile(cli_.File("healthy.csv")).value_or("");
    const int before = static_cast<int>(portal.Requests().size());

    // From the Tokyo hair salons on: 13 pages remain, more than the ladder lets through.
    portal.SetFault("*", "maintenance:" + std::to_string(before + 4));
    const ProgramResult run = Harvest(portal, Wide, "out.csv");
    EXPECT_EQ(run.ExitCode, Unreachable) << run.Errors;
    EXPECT_NE(run.Errors.find(UnreachableText), std::string::npos) << run.Errors;
    EXPECT_LE(portal.MaintenanceAnswers(), 60);
    // The salons read before the maintenance, whole: the healthy file's beginning.
    const std::string cut = ReadFile(cli_.File("out.csv")).value_or("");
    EXPECT_FALSE(Records("out.csv").empty());
    EXPECT_TRUE(healthy.starts_with(cut));

    portal.ClearFaults();
    const ProgramResult resumed = Harvest(portal, Wide, "out.csv", {"--resume"});
    EXPECT_EQ(resumed.ExitCode, Written) << resumed.Errors;
    EXPECT_EQ(ReadFile(cli_.File("out.csv")).value_or(""), healthy);
}

}  // namespace
}  // namespace kel

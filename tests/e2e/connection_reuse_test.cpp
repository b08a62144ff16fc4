// Whole runs of kelmora-cli against the sample portal, seen from the portal's
// request log: the pages of a run share kept connections, and a connection the
// portal closes is replaced without costing a page.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <map>
#include <set>

#include "support/cli_install.h"
#include "support/environment.h"
#include "support/sample_portal.h"

namespace kel {
namespace {

struct HarvestedRun {
    std::string Csv;
    std::vector<SamplePortal::Request> Requests;
};

// Nail salons and clinics of Tokyo: listing, detail and telephone pages.
HarvestedRun HarvestTokyo(const std::vector<std::string>& portalOptions) {
    test::SetEnvironment("KELMORA_TEST_PAUSE_MS", "0");
    SamplePortal portal(KELMORA_SAMPLE_SITE_DIR, portalOptions);
    CliInstall cli;
    const ProgramResult result =
        cli.Run({"-c", "ネイルサロン,美容クリニック", "-a", "東京都", "-o", cli.File("out.csv"),
                 "--main-site", portal.Base(), "--clinic-site", portal.Base(), "--ca-file",
                 portal.CaFile()});
    EXPECT_EQ(result.ExitCode, 0) << result.Errors;
    // Both bases are the one portal: the file is made portable for comparison.
    std::string csv = ReadFile(cli.File("out.csv")).value_or("");
    for (size_t at; (at = csv.find(portal.Base())) != std::string::npos;)
        csv.replace(at, portal.Base().size(), "BASE");
    return {csv, portal.Requests()};
}

std::map<int, int> RequestsPerConnection(const std::vector<SamplePortal::Request>& requests) {
    std::map<int, int> counts;
    for (const auto& request : requests) ++counts[request.Connection];
    return counts;
}

TEST(ConnectionReuseTest, PagesOfARunShareConnectionsAndClosedOnesAreReplaced) {
    const HarvestedRun kept = HarvestTokyo({});
    ASSERT_GE(kept.Requests.size(), 10u);
    // The site links some salons over plain http: one connection for each scheme.
    EXPECT_LE(RequestsPerConnection(kept.Requests).size(), 2u);

    // The portal drops every connection after three requests without saying so.
    const HarvestedRun dropped = HarvestTokyo({"--requests-per-connection", "3"});
    EXPECT_EQ(dropped.Csv, kept.Csv);
    // No page failed, so none was asked for again.
    ASSERT_EQ(dropped.Requests.size(), kept.Requests.size());
    const std::map<int, int> counts = RequestsPerConnection(dropped.Requests);
    EXPECT_GE(counts.size(), dropped.Requests.size() / 3);
    for (const auto& [connection, requests] : counts) EXPECT_LE(requests, 3) << connection;
    test::UnsetEnvironment("KELMORA_TEST_PAUSE_MS");
}

}  // namespace
}  // namespace kel

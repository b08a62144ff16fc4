// A test suite whose tests share one sample portal serving the sample site, with
// the pauses, retry waits and cool-downs of loopback runs shortened to nothing.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "support/environment.h"
#include "support/sample_portal.h"

namespace kel::test {

class PortalSuite : public testing::Test {
protected:
    static void SetUpTestSuite() {
        test::SetEnvironment("KELMORA_TEST_PAUSE_MS", "0");
        test::SetEnvironment("KELMORA_TEST_RETRY_WAIT_MS", "0");
        test::SetEnvironment("KELMORA_TEST_COOLDOWN_MS", "0");
        portal_ = std::make_unique<SamplePortal>(KELMORA_SAMPLE_SITE_DIR);
    }
    static void TearDownTestSuite() { portal_.reset(); }

    // The command-line options pointing both sites at `base`, trusting the portal.
    static std::vector<std::string> Sites(const std::string& base) {
        return {"--main-site", base, "--clinic-site", base, "--ca-file", portal_->CaFile()};
    }

    static inline std::unique_ptr<SamplePortal> portal_;
};

}  // namespace kel::test

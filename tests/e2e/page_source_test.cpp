#include "extract/page_source.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include "support/sample_portal.h"
#include "support/temp_dir.h"

namespace kel {
namespace {

using Lines = std::vector<std::string>;

TEST(PageSourceTest, NetworkSourceReadsThePageFileAsLines) {
    TempDir pages, work;
    WriteFile(pages.File("a/index.html"), "one\r\ntwo\nthree\r");
    SamplePortal portal(pages.Path());
    setenv("KELMORA_TEST_PAUSE_MS", "0", 1);
    NetworkPageSource source(work.File("tmp.dat"), {.CaFile = portal.CaFile()});

    const Page page = source.Fetch(portal.Url("/a/"), PageKind::Detail);
    EXPECT_TRUE(page.Responded);
    EXPECT_EQ(page.Lines.Strings(), (Lines{"one", "two", "three"}));

    // A failed download leaves no page, never the previous one.
    portal.SetFault("/a/", "close-mid-body");
    const Page broken = source.Fetch(portal.Url("/a/"), PageKind::Listing);
    EXPECT_TRUE(broken.Responded);
    EXPECT_TRUE(broken.Lines.empty());

    const std::string closed = "https://127.0.0.1:" + std::to_string(SamplePortal::ClosedPort());
    const Page refused = source.Fetch(closed + "/a/", PageKind::Telephone);
    EXPECT_FALSE(refused.Responded);
    EXPECT_TRUE(refused.Lines.empty());
    unsetenv("KELMORA_TEST_PAUSE_MS");
}

TEST(PageSourceTest, LocalSourceServesSavedPagesAndRecordsUnreadableOnes) {
    TempDir dir;
    WriteFile(dir.File("detail.html"), "<html>\n</html>\n");
    LocalPageSource source;
    source.Add("https://portal.example/slnH1/", dir.File("detail.html"));
    source.Add("https://portal.example/slnH2/", dir.File("missing.html"));

    const Page saved = source.Fetch("https://portal.example/slnH1/", PageKind::Detail);
    EXPECT_TRUE(saved.Responded);
    EXPECT_EQ(saved.Lines.Strings(), (Lines{"<html>", "</html>"}));

    const Page missing = source.Fetch("https://portal.example/slnH2/", PageKind::Detail);
    EXPECT_FALSE(missing.Responded);
    EXPECT_TRUE(missing.Lines.empty());

    const Page unknown = source.Fetch("https://portal.example/other/", PageKind::Listing);
    EXPECT_FALSE(unknown.Responded);
    EXPECT_EQ(source.Failures(), Lines{dir.File("missing.html")});
}

}  // namespace
}  // namespace kel

// The all-stores listing harvesters: listing URLs, the reported count, the link
// block and the clinic lines, and where a stop takes effect.
// CTest labels: threads

#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/resource.h>
#endif

#include <csignal>
#include <filesystem>

#include "harvest/listings/harvesters.h"
#include "harvest/listings/listing_steps.h"
#include "support/harvest_fakes.h"

namespace kel {
namespace {

using test::ClinicBase;
using test::HarvestRig;
using test::MainBase;

const std::string Main = MainBase;
const std::string Clinic = ClinicBase;

// Categories 1 to 4 share the salon harvester. The choice rests on this argument and not on the
// pair, so a caller must pass the same category that it gave to MakeForPair.
void Harvest(PairContext& pair, int category) {
    if (category == 0)
        HarvestHairList(pair);
    else if (category == 5)
        HarvestClinicList(pair);
    else
        HarvestSalonList(pair);
}

// The area index starts at 0 and the number in the URL at 1, padded to two digits: area 0 gives
// pre01, area 12 gives pre13 and area 46 gives pre47. The clinic site takes the same number after
// "prefecture".
TEST(ListingHarvest, ListingUrlsUseTwoDigitPrefectureNumbers) {
    struct Case {
        int category, area;
        std::string url;
        const char* areaName;
    };
    const Case cases[] = {
        {0, 0, Main + "/pre01/", "北海道"},           {0, 12, Main + "/pre13/", "東京都"},
        {1, 0, Main + "/g-nail/pre01/", "北海道"},    {2, 9, Main + "/g-eyelash/pre10/", "群馬県"},
        {3, 26, Main + "/relax/pre27/", "大阪府"},    {4, 46, Main + "/esthe/pre47/", "沖縄県"},
        {5, 46, Clinic + "/prefecture47/", "沖縄県"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        HarvestRig rig;
        Harvest(rig.MakeForPair(c.category, c.area), c.category);
        // The rig has no body for this URL, so the harvest ends after its first request and the
        // URL can be checked by itself.
        EXPECT_EQ(rig.Pages->FetchedUrls(PageKind::Listing), std::vector{c.url});
        // No page: the status shows 0 of 0 once and nothing is handed over.
        EXPECT_EQ(rig.Front.StatusEvents(),
                  std::vector<std::string>{std::to_string(c.category) + "|" + c.areaName + "|0/0"});
        // The list above is filtered to listing pages. A total of one shows that no page of
        // another kind was requested either.
        EXPECT_EQ(rig.Pages->Fetched().size(), 1u);
    }
}

// The first line that carries the count marker decides, even when no number can be read from it.
// In the third case the div with "x" settles the count at 0, and the 5 on the next line is not
// looked at.
TEST(ListingHarvest, ResultCountComesFromTheFirstCountLineOnly) {
    struct Case {
        const char* name;
        int category;
        std::string countLines;
        int count;
    };
    // Blanks around the digits are accepted, so " 12 " gives 12. A number with a comma counts as
    // unreadable: "1,234" gives 0, neither 1 nor 1234. The salon list also needs the count line to
    // open with an option tag, so the same 7 inside a paragraph gives 0.
    const Case cases[] = {
        {"hair count", 0, "<p><span class=\"numberOfResult\"> 12 </span>件</p>", 12},
        {"no count line", 0, "<p>0 results</p>", 0},
        {"first count line unmatched", 0,
         "<div class=\"numberOfResult\">x</div>\n"
         "<p><span class=\"numberOfResult\">5</span>件</p>",
         0},
        {"not a plain number", 0, "<p><span class=\"numberOfResult\">1,234</span>件</p>", 0},
        {"salon count line", 1, "<option><span class=\"numberOfResult\">7</span>件</option>", 7},
        {"salon line not opening with <opt", 1, "<p><span class=\"numberOfResult\">7</span>件</p>",
         0},
        {"clinic count", 5, "<span class=\"c-search-result-heading__count\">30</span>件", 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HarvestRig rig;
        PairContext& pair = rig.MakeForPair(c.category, 12);
        // This must equal the URL the harvester builds for area 12. With another URL the page
        // would not be found, and the cases that expect 0 would pass without reading their count
        // line.
        const std::string url = c.category == 5   ? Clinic + "/prefecture13/"
                                : c.category == 0 ? Main + "/pre13/"
                                                  : Main + "/g-nail/pre13/";
        rig.Pages->Bodies[url] = "<html>\n" + c.countLines + "\n</html>\n";
        Harvest(pair, c.category);
        EXPECT_EQ(rig.State.ResultCount, c.count);
        // A count of 0 still reports one status. The other cases are left out because a page with
        // a count but no link block may report none, as PageWithCountButNoBlockEndsWithoutStatus
        // shows for the hair list.
        if (c.count == 0) {
            EXPECT_EQ(rig.Front.StatusEvents().size(), 1u);
        }
    }
}

// The gathering works on a block of lines: it starts at the first heading line and ends at the
// blank line, so slnH09 is not reached. Two links on one line are both taken, and the repeated
// slnH02 stays in the list.
TEST(ListingHarvest, HairBlockLinksAreHandedOverAsHttpsWithoutQueryDuplicatesKept) {
    HarvestRig rig;
    PairContext& pair = rig.MakeForPair(0, 12);
    // The first link is handed over with http turned into https and "?ref=top" cut off. The link
    // without a scheme is passed over and does not end the block.
    rig.Pages->Bodies[Main + "/pre13/"] =
        "<p><span class=\"numberOfResult\">2</span>件</p>\n"
        "<ul>\n"
        "<li><h3 class=\"slnName\"><a href=\"http://main.test/slnH01/?ref=top\">一</a></h3>"
        "<h3 class=\"slnName\"><a href=\"https://main.test/slnH02/\">二</a></h3></li>\n"
        "<li><h3 class=\"slnName\"><a href=\"https://main.test/slnH02/\">二</a></h3></li>\n"
        "<li><h3 class=\"slnName\"><a href=\"main.test/noscheme/\">x</a></h3></li>\n"
        "\n"
        "<li><h3 class=\"slnName\"><a href=\"https://main.test/slnH09/\">空行の後</a></h3></li>\n"
        "</ul>\n";
    // Both salons need a readable page, since a salon whose page cannot be read writes no record
    // and the three output lines expected below would not appear.
    for (const char* salon : {"slnH01/", "slnH02/"})
        rig.Pages->Bodies[Main + "/" + salon] = test::NamedHairSalonPage;
    HarvestHairList(pair);

    EXPECT_EQ(rig.Pages->FetchedUrls(PageKind::Detail),
              (std::vector<std::string>{"https://main.test/slnH01/", "https://main.test/slnH02/",
                                        "https://main.test/slnH02/"}));
    // The count does not limit the hand-off.
    EXPECT_EQ(rig.Front.StatusEvents(),
              (std::vector<std::string>{"0|東京都|1/2", "0|東京都|2/2", "0|東京都|3/2"}));
    EXPECT_EQ(rig.OutputLines().size(), 3u);
}

// Three links stand on the page, but C is on its last line, which is left out of a block that
// meets no other end. A is taken although it shares its line with the count, so A and B remain,
// even with a reported count of 3.
TEST(ListingHarvest, BlockRunningToThePageEndNeverTakesTheLastLine) {
    HarvestRig rig;
    PairContext& pair = rig.MakeForPair(2, 0);
    // The count line opens the salon block and may hold links itself.
    rig.Pages->Bodies[Main + "/g-eyelash/pre01/"] =
        "<option><span class=\"numberOfResult\">3</span>件</option>"
        "<h3 class=\"slcHead\"><a href=\"https://main.test/kr/slnA/\">A</a></h3>\n"
        "<h3 class=\"slcHead\"><a href=\"https://main.test/kr/slnB/\">B</a></h3>\n"
        "<h3 class=\"slcHead\"><a href=\"https://main.test/kr/slnC/\">C</a></h3>";
    HarvestSalonList(pair);
    EXPECT_EQ(
        rig.Pages->FetchedUrls(PageKind::Detail),
        (std::vector<std::string>{"https://main.test/kr/slnA/", "https://main.test/kr/slnB/"}));
}

// This differs from a count of 0, which reports 0/0 once. Here 4 is read, but no heading line
// opens a block, so the harvest returns before any status or detail request.
TEST(ListingHarvest, PageWithCountButNoBlockEndsWithoutStatus) {
    HarvestRig rig;
    PairContext& pair = rig.MakeForPair(0, 0);
    rig.Pages->Bodies[Main + "/pre01/"] =
        "<p><span class=\"numberOfResult\">4</span>件</p>\n<p>no headings</p>\n</html>\n";
    HarvestHairList(pair);
    EXPECT_TRUE(rig.Front.StatusEvents().empty());
    EXPECT_TRUE(rig.Pages->FetchedUrls(PageKind::Detail).empty());
}

// Unlike the hair list, the clinic list stops at the reported count. Lines that yield no link do
// not use it up: the marker without an anchor and the "nolink" href are skipped, 1001 and 1002
// make up the 2, and 1003 is left.
TEST(ListingHarvest, ClinicLinesAreHandedOverUntilTheCountIsReached) {
    HarvestRig rig;
    PairContext& pair = rig.MakeForPair(5, 46);
    const auto clinicLine = [](const std::string& href) {
        return "<div><p class=\"clinic__name\"><a href=\"" + href + "\">院</a></p></div>\n";
    };
    // The blank at the end of "/clinic/1002/ " is there on purpose: the URL requested for it must
    // come without the blank.
    rig.Pages->Bodies[Clinic + "/prefecture47/"] =
        "<span class=\"c-search-result-heading__count\">2</span>件\n" +
        clinicLine("https://clinic.test/clinic/1001/?from=list") +
        "<p class=\"clinic__name\">広告</p>\n" +  // marker without a link: skipped
        clinicLine("nolink") + clinicLine("/clinic/1002/ ") + clinicLine("/clinic/1003/") +
        "</html>\n";
    HarvestClinicList(pair);

    EXPECT_EQ(rig.Pages->FetchedUrls(PageKind::Detail),
              (std::vector<std::string>{Clinic + "//clinic.test/clinic/1001/",
                                        Clinic + "/clinic/1002/"}));
    EXPECT_EQ(rig.Front.StatusEvents(), (std::vector<std::string>{"5|沖縄県|1/2", "5|沖縄県|2/2"}));
}

// A stop takes effect between salons, not inside one. The salon in progress is still extracted,
// written and counted, so the output holds no half-finished work.
TEST(ListingHarvest, StopDuringAnExtractionLetsItFinishAndHandsOverNoMore) {
    HarvestRig rig;
    PairContext& pair = rig.MakeForPair(0, 12);
    rig.Pages->Bodies[Main + "/pre13/"] =
        "<p><span class=\"numberOfResult\">3</span>件</p>\n"
        "<h3 class=\"slnName\"><a href=\"https://main.test/slnH01/\">一</a></h3>\n"
        "<h3 class=\"slnName\"><a href=\"https://main.test/slnH02/\">二</a></h3>\n"
        "<h3 class=\"slnName\"><a href=\"https://main.test/slnH03/\">三</a></h3>\n"
        "</html>\n";
    for (const char* salon : {"slnH01/", "slnH02/"})
        rig.Pages->Bodies[Main + "/" + salon] = test::NamedHairSalonPage;
    // Raising the stop from inside the request for the second salon places it in the middle of
    // that extraction on each run, with no dependence on timing.
    rig.Pages->OnFetch = [&](const std::string& url, PageKind) {
        if (url == "https://main.test/slnH02/") rig.Worker->RequestStop();
    };
    HarvestHairList(pair);

    // Two requests, not three: the stop is seen before slnH03 is handed over. The last status
    // therefore reads 2/3.
    EXPECT_EQ(rig.Pages->FetchedUrls(PageKind::Detail).size(), 2u);
    EXPECT_EQ(rig.OutputLines().size(), 2u);  // both records written
    EXPECT_EQ(rig.Front.StatusEvents().back(), "0|東京都|2/3");
}

// One hand-over runs the given extractor on the URL, writes the resulting line, raises DoneCount,
// marks the worker as having written a record and sends one status.
TEST(HandOverSalon, WritesTheRecordCountsItAndMarksTheRun) {
    HarvestRig rig;
    PairContext& pair = rig.MakeForPair(5, 12);
    rig.Pages->Bodies[Clinic + "/clinic/1001/"] = test::NamedClinicPage;
    HandOverSalon(pair, ExtractClinic, Clinic + "/clinic/1001/");
    ASSERT_EQ(rig.OutputLines().size(), 1u);
    // The first value in its quotes plus the comma is seven bytes, so this compares the whole
    // first column and its end.
    EXPECT_EQ(rig.OutputLines()[0].substr(0, 7), "\"1001\",");
    EXPECT_EQ(pair.State.DoneCount, 1);
    EXPECT_EQ(rig.Worker->FoundSoFar(), HarvestState::RecordWritten);
    EXPECT_EQ(rig.Front.StatusEvents().size(), 1u);
}

#ifndef _WIN32  // a full disk stood in for by a file-size limit: Linux only
// A write that fails must leave by exception before the count, the mark and the status are
// touched. Otherwise the run would show a record that is not in the file.
TEST(HandOverSalon, FailedWriteIsReportedNeitherCountedNorMarked) {
    HarvestRig rig;
    PairContext& pair = rig.MakeForPair(5, 12);
    rig.Pages->Bodies[Clinic + "/clinic/1001/"] = test::NamedClinicPage;
    // The disk is full from here on: no byte more fits into the open output file.
    const auto size = static_cast<rlim_t>(std::filesystem::file_size(rig.OutputPath()));
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Writing past the limit raises SIGXFSZ, which by default ends the process. With the signal
    // ignored, the write call fails with an error instead, and the output code can report it.
    std::signal(SIGXFSZ, SIG_IGN);
    // Only the soft limit is lowered. The hard limit keeps its old value, so an ordinary user can
    // raise the soft limit again afterwards.
    rlimit full = saved;
    full.rlim_cur = size;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &full), 0);
    // EXPECT and not ASSERT, because the next line has to run even when this check fails: the
    // limit holds for the whole process and would break writes in later tests.
    EXPECT_THROW(HandOverSalon(pair, ExtractClinic, Clinic + "/clinic/1001/"), OutputFileError);
    setrlimit(RLIMIT_FSIZE, &saved);
    EXPECT_EQ(pair.State.DoneCount, 0);
    EXPECT_EQ(rig.Worker->FoundSoFar(), HarvestState::NothingYet);
    EXPECT_TRUE(rig.Front.StatusEvents().empty());
}
#endif

// DoneCount counts salons dealt with, not records written. An unreadable page raises it and sends
// a status, so progress can still reach the total, while the worker's mark stays at NothingYet.
TEST(HandOverSalon, ASalonWhosePageCouldNotBeReadWritesNoRecordButIsCounted) {
    HarvestRig rig;
    PairContext& pair = rig.MakeForPair(5, 12);
    HandOverSalon(pair, ExtractClinic, Clinic + "/clinic/1001/");  // no response
    EXPECT_TRUE(rig.OutputLines().empty());
    EXPECT_EQ(pair.State.DoneCount, 1);
    EXPECT_EQ(rig.Worker->FoundSoFar(), HarvestState::NothingYet);
    EXPECT_EQ(rig.Front.StatusEvents().size(), 1u);
}

}  // namespace
}  // namespace kel

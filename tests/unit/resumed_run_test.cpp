// A run that carries on from the file an earlier run left: the salons in the
// file are counted but not fetched again, and the rest are appended.
// CTest labels: threads

#include <gtest/gtest.h>

#include <memory>

#include "harvest/output/output_file.h"
#include "harvest/output/resume.h"
#include "support/harvest_fakes.h"
#include "support/sample_portal.h"

namespace kel {
namespace {

using test::HarvestRig;
using test::MainBase;
using test::MakeSelection;

// A std::string, so that the addresses below can be put together with +.
const std::string Base = MainBase;

// Two nail listings (北海道, 青森県) of two salons each, every detail page answering.
void ServeTwoListings(test::MemoryPageSource& pages) {
    // The pairs are told apart by their address: areas 0 and 1 of the selections below are pre01
    // and pre02. The salons become slnHpre011 and slnHpre012, then slnHpre021 and slnHpre022, so a
    // fetched address shows which pair it came from.
    for (const std::string pref : {"pre01", "pre02"}) {
        std::string listing = "<div>\n<option><span class=\"numberOfResult\">2</span>件</option>\n";
        for (const std::string n : {"1", "2"}) {
            const std::string detail = Base + "/kr/slnH" + pref + n + "/";
            listing += "<h3 class=\"slcHead\"><a href=\"" + detail + "\">サロン</a></h3>\n";
            pages.Bodies[detail] = test::NamedSalonPage;
        }
        pages.Bodies[Base + "/g-nail/" + pref + "/"] = listing + "</div>\n";
    }
}

// A file that is not there reads as empty text, so the comparisons below need no case of their own
// for it.
std::string Content(const std::string& path) { return ReadFile(path).value_or(""); }

// Makes `rig` carry on from a file holding `content`, as a resumed run does.
void CarryOnFrom(HarvestRig& rig, const std::string& content) {
    // The order matters: the file must be on disk before ReadExistingOutput looks at it, and
    // Resume must be set before the rig runs.
    WriteFile(rig.OutputPath(), content);
    rig.Resume = std::make_shared<ExistingOutput>(ReadExistingOutput(rig.OutputPath()));
}

// The expected file is not spelled out: a second rig makes the same run without a break, and the
// resumed file must equal its output.
TEST(ResumedRun, SkipsTheSalonsInTheFileAndAppendsTheRestInRunOrder) {
    HarvestRig whole;
    ServeTwoListings(*whole.Pages);
    whole.Run(MakeSelection({1}, {0, 1}));
    const std::vector<std::string> lines = whole.OutputLines();
    // The header and four records. The lines are indexed below, so a different count has to end
    // the test here.
    ASSERT_EQ(lines.size(), 5u);

    // An earlier run stopped while it wrote its third record.
    HarvestRig rig;
    ServeTwoListings(*rig.Pages);
    // The file keeps the header and two whole records, then nine characters of the third without a
    // line end. OutputLines gives the lines without their line ends, so "\r\n" is put back. The
    // torn record must not count as present, or its salon would be lost.
    CarryOnFrom(rig,
                lines[0] + "\r\n" + lines[1] + "\r\n" + lines[2] + "\r\n" + lines[3].substr(0, 9));
    rig.Run(MakeSelection({1}, {0, 1}));

    // Equal contents mean that the nine torn characters are gone, the header is there once and the
    // two missing records follow in the same order.
    EXPECT_EQ(Content(rig.OutputPath()), Content(whole.OutputPath()));
    // Both listings are read; only the detail pages not in the file are fetched.
    EXPECT_EQ(rig.Pages->FetchedUrls(PageKind::Listing).size(), 2u);
    // slnHpre021 is the salon whose record was torn, so it is fetched again along with the one
    // after it.
    EXPECT_EQ(rig.Pages->FetchedUrls(PageKind::Detail),
              (std::vector<std::string>{Base + "/kr/slnHpre021/", Base + "/kr/slnHpre022/"}));
    // The progress still counts the salons skipped.
    EXPECT_EQ(rig.Front.StatusEvents(), whole.Front.StatusEvents());
    // Two whole records were kept and two are written now, which makes the four of RecordsInFile.
    // The torn one is in neither count twice.
    EXPECT_EQ(rig.Front.Result().Counts.RecordsBefore, 2);
    EXPECT_EQ(rig.Front.Result().Counts.RecordsWritten, 2);
    EXPECT_EQ(rig.Front.Result().Counts.DetailsSkipped, 2);
    EXPECT_EQ(rig.Front.Result().Counts.RecordsInFile(), 4);
    EXPECT_EQ(rig.Front.Result().Found, HarvestState::RecordWritten);
}

// Guards against skipping by address alone. The second pair lists a salon whose address is already
// in the file, yet an uncut run writes it again, so the resumed run must do so too.
TEST(ResumedRun, ASalonListedUnderTwoPairsIsWrittenOncePerPairAsInAnUncutRun) {
    // 北海道 and 青森県 both list slnHboth; the file was cut between the pairs.
    const auto serve = [](test::MemoryPageSource& pages) {
        const std::string both = Base + "/kr/slnHboth/";
        pages.Bodies[both] = test::NamedSalonPage;
        for (const std::string pref : {"pre01", "pre02"}) {
            const std::string own = Base + "/kr/slnH" + pref + "/";
            pages.Bodies[own] = test::NamedSalonPage;
            pages.Bodies[Base + "/g-nail/" + pref + "/"] =
                "<div>\n<option><span class=\"numberOfResult\">2</span>件</option>\n"
                "<h3 class=\"slcHead\"><a href=\"" +
                both +
                "\">二重</a></h3>\n"
                "<h3 class=\"slcHead\"><a href=\"" +
                own + "\">サロン</a></h3>\n</div>\n";
        }
    };
    HarvestRig whole;
    serve(*whole.Pages);
    whole.Run(MakeSelection({1}, {0, 1}));
    const std::vector<std::string> lines = whole.OutputLines();
    ASSERT_EQ(lines.size(), 5u);
    // The lines are header, slnHboth, slnHpre01, slnHboth, slnHpre02. Both records of the shared
    // salon are the same text, so the record itself does not tell which pair it belongs to.
    ASSERT_EQ(lines[1], lines[3]);

    HarvestRig rig;
    serve(*rig.Pages);
    // Cut exactly after the first pair: one record of slnHboth is in the file, the second one is
    // still due.
    CarryOnFrom(rig, lines[0] + "\r\n" + lines[1] + "\r\n" + lines[2] + "\r\n");
    rig.Run(MakeSelection({1}, {0, 1}));

    EXPECT_EQ(Content(rig.OutputPath()), Content(whole.OutputPath()));
    // One record in the file accounts for one listing of the salon: slnHboth is skipped under the
    // first pair and fetched under the second. The other skip is slnHpre01.
    EXPECT_EQ(rig.Pages->FetchedUrls(PageKind::Detail),
              (std::vector<std::string>{Base + "/kr/slnHboth/", Base + "/kr/slnHpre02/"}));
    EXPECT_EQ(rig.Front.Result().Counts.DetailsSkipped, 2);
}

// With nothing left to append, the run must still end as one that has records, and the full file
// must stay as it is.
TEST(ResumedRun, AFileThatHoldsEverySalonFetchesNoDetailPageAndStillSucceeds) {
    HarvestRig whole;
    ServeTwoListings(*whole.Pages);
    whole.Run(MakeSelection({1}, {0, 1}));

    HarvestRig rig;
    ServeTwoListings(*rig.Pages);
    CarryOnFrom(rig, Content(whole.OutputPath()));
    rig.Run(MakeSelection({1}, {0, 1}));

    EXPECT_EQ(Content(rig.OutputPath()), Content(whole.OutputPath()));
    EXPECT_TRUE(rig.Pages->FetchedUrls(PageKind::Detail).empty());
    EXPECT_EQ(rig.Front.Result().Counts.RecordsWritten, 0);
    EXPECT_EQ(rig.Front.Result().Counts.RecordsInFile(), 4);
    // The result goes by what the file holds: no record was written in this run, but the four from
    // before still make it a success.
    EXPECT_EQ(rig.Front.Result().Found, HarvestState::RecordWritten);
}

// The first 40 characters of the header are not a header line to append to. The run has to replace
// them and write header and records from the start.
TEST(ResumedRun, AFileStoppedBeforeItsHeaderIsWrittenAfresh) {
    HarvestRig whole;
    ServeTwoListings(*whole.Pages);
    whole.Run(MakeSelection({1}, {0}));

    HarvestRig rig;
    ServeTwoListings(*rig.Pages);
    CarryOnFrom(rig, CsvHeaderLine().substr(0, 40));
    rig.Run(MakeSelection({1}, {0}));
    EXPECT_EQ(Content(rig.OutputPath()), Content(whole.OutputPath()));
}

// Resuming in the middle of a later result page: the salons are a1 and a2 on the first page, b1
// and b2 on the second, and both pages report the total of 4.
TEST(ResumedRun, CarriesOnAcrossEveryResultPage) {
    // 東京都's nail listing on two pages, two salons each.
    const auto serve = [](test::MemoryPageSource& pages) {
        const std::string listing = Base + "/g-nail/pre13/";
        for (const std::string page : {"", "PN2.html"}) {
            std::string body =
                "<html>\n<option><span class=\"numberOfResult\">4</span>件</option>\n";
            for (const std::string n : {"1", "2"}) {
                const std::string detail = Base + "/kr/slnH" + (page.empty() ? "a" : "b") + n + "/";
                body += "<h3 class=\"slcHead\"><a href=\"" + detail + "\">サロン</a></h3>\n";
                pages.Bodies[detail] = test::NamedSalonPage;
            }
            // Only the first page has a link to the next one, so the walk ends after PN2.html.
            body += page.empty() ? "\n<div class=\"pager\"><a href=\"PN2.html\">次へ</a></div>\n"
                                 : "\n";
            pages.Bodies[listing + page] = body + "</html>\n";
        }
    };
    HarvestRig whole;
    whole.AllPages = true;
    serve(*whole.Pages);
    whole.Run(MakeSelection({1}, {12}));
    const std::vector<std::string> lines = whole.OutputLines();
    ASSERT_EQ(lines.size(), 5u);

    // Stopped after the first salon of the second page.
    HarvestRig rig;
    // Must match the uncut run: the file was left by a run over every page, and without this the
    // second page would not be part of the walk.
    rig.AllPages = true;
    serve(*rig.Pages);
    CarryOnFrom(rig, lines[0] + "\r\n" + lines[1] + "\r\n" + lines[2] + "\r\n" + lines[3] + "\r\n");
    rig.Run(MakeSelection({1}, {12}));

    EXPECT_EQ(Content(rig.OutputPath()), Content(whole.OutputPath()));
    // Both result pages are read again although the first has nothing new, because the links on
    // them tell which salons to skip.
    EXPECT_EQ(rig.Pages->FetchedUrls(PageKind::Listing).size(), 2u);
    EXPECT_EQ(rig.Pages->FetchedUrls(PageKind::Detail),
              std::vector<std::string>{Base + "/kr/slnHb2/"});
}

}  // namespace
}  // namespace kel

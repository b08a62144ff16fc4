// kelmora-cli --extract: saved detail pages give the same record line as a run
// against the sample portal that serves them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "common/text.h"
#include "extract/salon_record.h"
#include "harvest/output/output_file.h"
#include "net/download.h"
#include "platform/line_list.h"
#include "platform/native_path.h"
#include "support/cli_install.h"
#include "support/environment.h"
#include "support/sample_portal.h"
#include "support/strict_csv.h"

namespace kel {
namespace {

// Checks the command line's extract mode against a real harvest run. The suite starts one sample
// portal and one installation, performs a single full run and keeps its record lines. The tests
// then save pages from that portal, hand the files to the extract mode and compare its output with
// the kept line of the same address. The portal, the installation and the lines are static and
// shared, so a test may add files to the installation but must leave those three as they are.
class CliExtract : public testing::Test {
protected:
    static void SetUpTestSuite() {
        test::SetEnvironment("KELMORA_TEST_PAUSE_MS", "0");
        portal_ = std::make_unique<SamplePortal>(KELMORA_SAMPLE_SITE_DIR);
        install_ = std::make_unique<CliInstall>();
        const std::string base = portal_->Base();
        const ProgramResult run = install_->Run(
            {"-c", "0,1,2,3,5", "-a", "東京都", "-o", install_->File("run.csv"), "--main-site",
             base, "--clinic-site", base, "--ca-file", portal_->CaFile()});
        // A fatal failure here leaves the function before the lines are read, so runLines_ stays
        // empty and later lookups fail as well.
        ASSERT_EQ(run.ExitCode, 0) << run.Errors;
        runLines_ = SplitLines(ReadFile(install_->File("run.csv")).value_or(""));
    }
    static void TearDownTestSuite() {
        // Released here, while the suite ends, and not left to the destruction of statics at
        // program exit.
        install_.reset();
        portal_.reset();
    }

    // Saves the page at `path` as the portal serves it; returns the file.
    static std::string Save(const std::string& path, const std::string& name) {
        const std::string file = install_->File(name);
        DownloadOptions options;
        options.CaFile = portal_->CaFile();
        // A fatal assertion would not compile in a function that returns a value, so a failed
        // download is recorded and the path is still returned.
        EXPECT_TRUE(DownloadToFile(portal_->Url(path), file, options)) << path;
        return file;
    }

    // The run's record line for `url`, with its CR LF.
    static std::string RunLine(const std::string& url) {
        // The address is the last field of a record. Matching it with both quotes demands the
        // whole field, so an address that merely ends the same way is not taken.
        for (const std::string& line : runLines_)
            if (line.ends_with("\"" + url + "\"")) return line + "\r\n";
        ADD_FAILURE() << "no record for " << url;
        return {};
    }

    static std::unique_ptr<SamplePortal> portal_;
    static std::unique_ptr<CliInstall> install_;
    // Kept as the run wrote them, in Shift_JIS, but without line ends; RunLine puts those back.
    static std::vector<std::string> runLines_;
};

std::unique_ptr<SamplePortal> CliExtract::portal_;
std::unique_ptr<CliInstall> CliExtract::install_;
std::vector<std::string> CliExtract::runLines_;

TEST_F(CliExtract, EachKindGivesTheLineOfARun) {
    struct Case {
        const char* kind;
        std::string path;
        bool telephone;
    };
    const Case cases[] = {
        {"hair", "/slnH000123456/", false},
        {"salon", "/kr/slnH000234567/", true},
        {"clinic", "/clinic/c0001234/", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        const std::string url = portal_->Url(c.path);
        std::vector<std::string> args = {"--extract", c.kind,
                                         "--page",    Save(c.path, std::string(c.kind) + ".html"),
                                         "--url",     url};
        // For the salon case the sub-page is the path plus "tel/", here /kr/slnH000234567/tel/,
        // saved as salon-tel.html.
        if (c.telephone) {
            args.push_back("--tel-page");
            args.push_back(Save(c.path + "tel/", std::string(c.kind) + "-tel.html"));
        }
        const ProgramResult result = install_->Run(args);
        EXPECT_EQ(result.ExitCode, 0) << result.Errors;
        // Compares the whole output, so a header line or any extra text would fail too.
        EXPECT_EQ(result.Output, RunLine(url));

        args.push_back("--utf8");
        const ProgramResult utf8 = install_->Run(args);
        EXPECT_EQ(utf8.ExitCode, 0) << utf8.Errors;
        // Converted back, the UTF-8 output must equal the same Shift_JIS line.
        EXPECT_EQ(Utf8ToShiftJis(utf8.Output), RunLine(url));
        // Looks for a word in UTF-8 bytes, which shows that the option changed the encoding. The
        // kind is wrapped in a string because comparing two char pointers would compare addresses.
        EXPECT_NE(utf8.Output.find(c.kind == std::string("clinic") ? "エルシア" : "サロン"),
                  std::string::npos);
    }
}

TEST_F(CliExtract, PageListGivesOneLinePerEntryInOrderAndNamesUnreadablePages) {
    const std::string nail = "/kr/slnH000234567/", eyelash = "/kr/slnH000213000/",
                      relax = "/kr/slnH000313001/";
    // Files relative to the list's folder; the category from the fourth field.
    WriteFile(install_->File("pages.txt"),
              "# saved pages\n"
              "relax.html\t" +
                  portal_->Url(relax) +
                  "\trelax-tel.html\t3\n"
                  "\n"
                  "nail.html\t" +
                  portal_->Url(nail) +
                  "\tnail-tel.html\n"
                  "gone.html\t" +
                  portal_->Url("/kr/slnH000999999/") +
                  "\n"
                  "eyelash.html\t" +
                  portal_->Url(eyelash) + "\teyelash-tel.html\t2\n" + "nail.html\t" +
                  portal_->Url(nail) + "\tnail-tel.html\t0\n");
    for (const auto& [path, name] :
         {std::pair{nail, "nail"}, {eyelash, "eyelash"}, {relax, "relax"}}) {
        // Only these three salons are saved; gone.html never is, which makes its entry the
        // unreadable one.
        Save(path, std::string(name) + ".html");
        Save(path + "tel/", std::string(name) + "-tel.html");
    }
    const ProgramResult result =
        install_->Run({"--extract", "salon", "--pages", install_->File("pages.txt")});
    // One unreadable page decides the exit code, although the other entries still give their
    // lines.
    EXPECT_EQ(result.ExitCode, 2);
    // Named as the system writes paths (on Windows with its own separators).
    const std::string gone = Utf8Path(NativePath(install_->File("gone.html")).make_preferred());
    EXPECT_NE(result.Errors.find(gone), std::string::npos) << result.Errors;
    // The list's order without the missing page: relax, nail, eyelash. The run's own order plays
    // no part.
    const std::string listed =
        RunLine(portal_->Url(relax)) + RunLine(portal_->Url(nail)) + RunLine(portal_->Url(eyelash));
    // Fatal, because the code below cuts the output at listed.size(), and substr throws when the
    // text is shorter than that.
    ASSERT_TRUE(result.Output.starts_with(listed)) << result.Output;
    // The last row reads the nail salon as one listed among hair salons: its home
    // page is read from the page, and the cut price gets no "－" (which other
    // salons' records carry for both).
    const test::StrictCsv asHair = test::ReadStrictCsv(CsvFileStart(TextEncoding::ShiftJis) +
                                                       result.Output.substr(listed.size()));
    ASSERT_EQ(asHair.Error, "");
    ASSERT_EQ(asHair.Records.size(), 1u);
    const test::StrictCsv asNail =
        test::ReadStrictCsv(CsvFileStart(TextEncoding::ShiftJis) + RunLine(portal_->Url(nail)));
    ASSERT_EQ(asNail.Records.size(), 1u);
    // Starts from the nail record and changes two fields, so every other field must be the same
    // under both categories.
    std::vector<std::string> expected = asNail.Records[0];
    expected[sfHomePage] = "https://lumiere-nail.example.jp/";
    expected[sfCutPrice] = "";
    EXPECT_EQ(asHair.Records[0], expected);
}

TEST_F(CliExtract, UnknownKindIsAUsageError) {
    const ProgramResult result =
        install_->Run({"--extract", "nail", "--page", "x.html", "--url", "https://127.0.0.1/x/"});
    EXPECT_EQ(result.ExitCode, 2);
    // An unreadable page also ends with code 2, and x.html is never saved, so the list of valid
    // kinds in the message is what proves the kind was refused.
    EXPECT_NE(result.Errors.find("hair、salon、clinic"), std::string::npos);
}

}  // namespace
}  // namespace kel

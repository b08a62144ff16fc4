// kelmora-cli --previous against the sample portal, unchanged and changed
// since the earlier list (the build's second site): the new list, the changes
// file, the pages requested, the refusals, and updates cut short and resumed.
// Also --compare on the same lists.
// CTest labels: threads
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "common/text.h"
#include "harvest/output/output_file.h"
#include "harvest/output/output_lock.h"
#include "harvest/output/resume.h"
#include "harvest/run/selection_lists.h"
#include "harvest/run/update_run.h"
#include "platform/line_list.h"
#include "support/environment.h"
#include "support/cli_install.h"
#include "support/environment.h"
#include "support/portal_suite.h"

namespace kel {
namespace {

using Clock = std::chrono::steady_clock;
using Records = std::vector<std::vector<std::string>>;

enum class Kind { Listing, Detail, Telephone };

Kind KindOf(const std::string& target) {
    if (target.ends_with("/tel/")) return Kind::Telephone;
    if (target.find("/slnH") != std::string::npos || target.find("/clinic/") != std::string::npos)
        return Kind::Detail;
    return Kind::Listing;
}

std::string Slurp(const std::string& path) { return ReadFile(path).value_or(""); }

Records RecordsOf(const std::string& path) {
    Records records;
    for (const ListRecord& record : ReadExistingOutput(path, true).RecordFields)
        records.push_back(record.Values());
    return records;
}

// A row of a changes file: the kind, the record, the fields named (all UTF-8
// here, converted for a Shift-JIS file).
std::string Row(const char* kind, const std::vector<std::string>& record, const char* fields,
                TextEncoding encoding) {
    const auto text = [encoding](const char* utf8) {
        return encoding == TextEncoding::Utf8 ? std::string(utf8) : Utf8ToShiftJis(utf8);
    };
    std::vector<std::string> values = {text(kind)};
    values.insert(values.end(), record.begin(), record.end());
    values.push_back(text(fields));
    return BuildCsvLine(values) + "\r\n";
}

std::string ChangesHeader(TextEncoding encoding) {
    std::vector<std::string> labels = {"変化"};
    for (const char* label : CsvFieldLabels()) labels.push_back(label);
    labels.push_back("変更項目");
    const std::string line = BuildCsvLine(labels) + "\r\n";
    return encoding == TextEncoding::Utf8 ? "\xEF\xBB\xBF" + line : Utf8ToShiftJis(line);
}

const std::vector<std::string>* RecordOf(const Records& records, const std::string& code) {
    for (const auto& record : records)
        if (record[0] == code) return &record;
    return nullptr;
}

class CliUpdate : public test::PortalSuite {
protected:
    void SetUp() override {
        portal_->ClearFaults();
        portal_->SetSite("");
    }
    void TearDown() override { SetUp(); }

    // Every category of 東京都 and 福岡県, every result page.
    std::vector<std::string> Args(const std::string& output,
                                  std::vector<std::string> more = {}) const {
        std::vector<std::string> args = {
            "-c", "all", "-a", "東京都,福岡県", "--all-pages", "-o", cli_.File(output)};
        for (std::string& site : Sites(portal_->Base())) args.push_back(site);
        args.insert(args.end(), more.begin(), more.end());
        return args;
    }

    static std::vector<std::string> TargetsSince(std::size_t from) {
        std::vector<std::string> targets;
        const auto requests = portal_->Requests();
        for (std::size_t i = from; i < requests.size(); ++i) targets.push_back(requests[i].Target);
        return targets;
    }

    // The detail and telephone pages requested since `from`.
    static std::vector<std::string> SalonPagesSince(std::size_t from) {
        std::vector<std::string> pages;
        for (const std::string& target : TargetsSince(from))
            if (KindOf(target) != Kind::Listing) pages.push_back(target);
        return pages;
    }

    // The earlier list from the bundled site, then the portal changed since.
    void ListThenChange(const std::vector<std::string>& options) {
        const ProgramResult old = cli_.Run(Args("old.csv", options));
        ASSERT_EQ(old.ExitCode, 0) << old.Errors;
        portal_->SetSite(KELMORA_CHANGED_SITE_DIR);
    }

    CliInstall cli_;
};

TEST_F(CliUpdate, AnUnchangedPortalGivesTheFullRunsFileFromItsListingPagesAlone) {
    struct Case {
        const char* name;
        std::vector<std::string> selection;
        TextEncoding encoding;
        bool wholePairs;  // every pair's listing read to its end
    };
    const Case cases[] = {
        {"every page",
         {"-c", "all", "-a", "東京都,愛知県", "--all-pages"},
         TextEncoding::ShiftJis,
         true},
        {"every page in UTF-8",
         {"-c", "all", "-a", "東京都,愛知県", "--all-pages", "--encoding", "utf-8"},
         TextEncoding::Utf8,
         true},
        {"new listings",
         {"-c", "all", "-a", "関東,九州・沖縄", "-m", "new"},
         TextEncoding::ShiftJis,
         true},
        // The first pages show fewer salons than the listings count.
        {"first pages only",
         {"-c", "ネイルサロン,0", "-a", "東京都"},
         TextEncoding::ShiftJis,
         false},
        // 愛知県's listings have further pages than the cap lets the run read.
        {"every page up to a cap",
         {"-c", "0", "-a", "愛知県", "--all-pages", "--max-pages", "1"},
         TextEncoding::ShiftJis,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> full = c.selection, update = c.selection;
        full.insert(full.end(), {"-o", cli_.File("full.csv")});
        update.insert(update.end(),
                      {"-o", cli_.File("new.csv"), "--previous", cli_.File("full.csv")});
        for (const std::string& site : Sites(portal_->Base())) {
            full.push_back(site);
            update.push_back(site);
        }
        ASSERT_EQ(cli_.Run(full).ExitCode, 0);
        const std::string earlier = Slurp(cli_.File("full.csv"));
        const std::size_t records = SplitLines(earlier).size() - 1;
        const std::size_t before = portal_->Requests().size();
        const ProgramResult result = cli_.Run(update);
        ASSERT_EQ(result.ExitCode, 0) << result.Errors;

        EXPECT_TRUE(Slurp(cli_.File("new.csv")) == earlier) << "the new list differs";
        EXPECT_EQ(SalonPagesSince(before), std::vector<std::string>{});
        EXPECT_FALSE(TargetsSince(before).empty());
        EXPECT_EQ(Slurp(cli_.File("new.csv.changes.csv")), ChangesHeader(c.encoding));
        for (const std::string& line :
             {std::string("新規掲載: 0件"),
              c.wholePairs ? std::string("掲載終了: 0件") : std::string(PairsNotWholeText),
              "前回のリストから引き継いだ店舗: " + std::to_string(records) + "件",
              std::string("今回読み込んだ店舗: 0件"),
              "変化の一覧: " + cli_.File("new.csv.changes.csv")})
            EXPECT_NE(result.Errors.find(line + "\n"), std::string::npos) << line << "\n"
                                                                          << result.Errors;
    }
}

TEST_F(CliUpdate, OnAChangedPortalTheNewListKeepsTheEarlierLinesAndListsTheNewAndTheGone) {
    for (const TextEncoding encoding : {TextEncoding::ShiftJis, TextEncoding::Utf8}) {
        SCOPED_TRACE(encoding == TextEncoding::Utf8 ? "UTF-8" : "Shift-JIS");
        SetUp();
        const std::vector<std::string> options =
            encoding == TextEncoding::Utf8 ? std::vector<std::string>{"--encoding", "utf-8"}
                                           : std::vector<std::string>{};
        ListThenChange(options);
        ASSERT_EQ(cli_.Run(Args("full.csv", options)).ExitCode, 0);
        const std::size_t before = portal_->Requests().size();
        const ProgramResult result =
            cli_.Run(Args("new.csv", {"--previous", cli_.File("old.csv")}));
        ASSERT_EQ(result.ExitCode, 0) << result.Errors;

        // The full run's file, but a salon of the earlier list keeps its line
        // there, other hours and all.
        const Records earlier = RecordsOf(cli_.File("old.csv"));
        const Records full = RecordsOf(cli_.File("full.csv"));
        const Records updated = RecordsOf(cli_.File("new.csv"));
        std::set<std::string> earlierUrls;
        for (const auto& record : earlier) earlierUrls.insert(record[22]);
        ASSERT_EQ(updated.size(), full.size());
        for (std::size_t i = 0; i < full.size(); ++i) {
            SCOPED_TRACE(full[i][0]);
            const bool listed = earlierUrls.contains(full[i][22]);
            EXPECT_EQ(updated[i], listed ? *RecordOf(earlier, full[i][0]) : full[i]);
        }
        const std::vector<std::string>* hours = RecordOf(updated, "slnH000013001");
        ASSERT_TRUE(hours);
        EXPECT_NE(*hours, *RecordOf(full, "slnH000013001"));
        EXPECT_EQ(Slurp(cli_.File("new.csv")).substr(0, CsvFileStart(encoding).size()),
                  CsvFileStart(encoding));

        // Only the new salon's pages were asked for.
        EXPECT_EQ(SalonPagesSince(before),
                  (std::vector<std::string>{"/kr/slnH000113003/", "/kr/slnH000113003/tel/"}));
        EXPECT_EQ(Slurp(cli_.File("new.csv.changes.csv")),
                  ChangesHeader(encoding) +
                      Row("新規", *RecordOf(full, "slnH000113003"), "", encoding) +
                      Row("掲載終了", *RecordOf(earlier, "slnH000113001"), "", encoding));
        for (const char* line : {"新規掲載: 1件\n", "掲載終了: 1件\n", "今回読み込んだ店舗: 1件\n"})
            EXPECT_NE(result.Errors.find(line), std::string::npos) << line << result.Errors;
    }
}

TEST_F(CliUpdate, AListingPageThatStaysMissingJudgesNoSalonGoneAndEndsWithSeven) {
    ListThenChange({});
    portal_->SetFault("/g-eyelash/pre13/", "status-500");
    const ProgramResult result = cli_.Run(Args("new.csv", {"--previous", cli_.File("old.csv")}));
    EXPECT_EQ(result.ExitCode, 7) << result.Errors;
    EXPECT_NE(result.Errors.find(std::string(PairsNotWholeText) + "\n"), std::string::npos)
        << result.Errors;
    const Records updated = RecordsOf(cli_.File("new.csv"));
    EXPECT_EQ(Slurp(cli_.File("new.csv.changes.csv")),
              ChangesHeader(TextEncoding::ShiftJis) +
                  Row("新規", *RecordOf(updated, "slnH000113003"), "", TextEncoding::ShiftJis));
    EXPECT_NE(Slurp(cli_.File("new.csv.failed.tsv")).find("/g-eyelash/pre13/"), std::string::npos);
}

TEST_F(CliUpdate, AListingPageReadOnItsSecondTryReadsItsPairWhole) {
    ListThenChange({});
    // The walk's four attempts fail; the second try at the end reads it.
    portal_->SetFault("/g-eyelash/pre13/", "flaky:4:503");
    const ProgramResult result = cli_.Run(Args("new.csv", {"--previous", cli_.File("old.csv")}));
    EXPECT_EQ(result.ExitCode, 0) << result.Errors;
    EXPECT_NE(result.Errors.find("掲載終了: 1件\n"), std::string::npos) << result.Errors;
    const Records earlier = RecordsOf(cli_.File("old.csv"));
    const Records updated = RecordsOf(cli_.File("new.csv"));
    EXPECT_EQ(Slurp(cli_.File("new.csv.changes.csv")),
              ChangesHeader(TextEncoding::ShiftJis) +
                  Row("新規", *RecordOf(updated, "slnH000113003"), "", TextEncoding::ShiftJis) +
                  Row("掲載終了", *RecordOf(earlier, "slnH000113001"), "", TextEncoding::ShiftJis));
}

TEST_F(CliUpdate, CompareSetsTwoListsSideBySideWithoutARequest) {
    ListThenChange({});
    ASSERT_EQ(cli_.Run(Args("full.csv")).ExitCode, 0);
    ASSERT_EQ(cli_.Run(Args("full8.csv", {"--encoding", "utf-8"})).ExitCode, 0);
    const Records earlier = RecordsOf(cli_.File("old.csv"));
    // Lists of either encoding give the same changes, in the newer list's encoding.
    for (const char* newer : {"full.csv", "full8.csv"}) {
        SCOPED_TRACE(newer);
        const std::size_t before = portal_->Requests().size();
        const ProgramResult result = cli_.Run(
            {"--compare", cli_.File("old.csv"), cli_.File(newer), "-o", cli_.File("changes")});
        ASSERT_EQ(result.ExitCode, 0) << result.Errors;
        EXPECT_EQ(portal_->Requests().size(), before);
        const Records full = RecordsOf(cli_.File(newer));
        const TextEncoding encoding =
            std::string(newer) == "full8.csv" ? TextEncoding::Utf8 : TextEncoding::ShiftJis;
        std::vector<std::string> gone = *RecordOf(earlier, "slnH000113001");
        if (encoding == TextEncoding::Utf8)
            for (std::string& value : gone) value = ShiftJisToUtf8(value);
        EXPECT_EQ(Slurp(cli_.File("changes.csv")),
                  ChangesHeader(encoding) +
                      Row("変更", *RecordOf(full, "slnH000013001"), "営業時間", encoding) +
                      Row("新規", *RecordOf(full, "slnH000113003"), "", encoding) +
                      Row("掲載終了", gone, "", encoding));
        EXPECT_NE(result.Errors.find("新規掲載: 1件\n変更: 1件\n掲載終了: 1件\n"),
                  std::string::npos)
            << result.Errors;
    }
}

// The cases that need Linux: a symbolic link, a stop signal sent to the program.
// CTest labels of CliUpdateOnLinux: linux_only
class CliUpdateOnLinux : public CliUpdate {};

TEST_F(CliUpdateOnLinux, ARefusedUpdateNamesBothFilesAndTouchesNothing) {
    ASSERT_EQ(cli_.Run(Args("old.csv")).ExitCode, 0);
    const std::string earlier = Slurp(cli_.File("old.csv"));
    WriteFile(cli_.File("other.csv"), "店舗名,電話番号\r\nA,1\r\n");
    std::filesystem::create_symlink(cli_.File("old.csv"), cli_.File("link.csv"));
    WriteFile(cli_.File("kept.csv"), "kept");
    struct Case {
        const char* name;
        const char* previous;
        const char* output;
        std::vector<std::string> more;
        const char* says;
    };
    const Case cases[] = {
        {"the earlier list as the output", "old.csv", "old", {}, "と同じファイル「"},
        {"a link to it as the output", "old.csv", "link.csv", {}, "と同じファイル「"},
        {"the other encoding",
         "old.csv",
         "kept.csv",
         {"--encoding", "utf-8"},
         "は Shift-JIS で書き出されているため、更新したリスト「"},
        {"no list of ours",
         "other.csv",
         "new.csv",
         {},
         "このプログラムが書き出したリストではありません"},
        {"no such file", "none.csv", "new.csv", {}, "が見つかりません"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t before = portal_->Requests().size();
        std::vector<std::string> more = {"--previous", cli_.File(c.previous)};
        more.insert(more.end(), c.more.begin(), c.more.end());
        const ProgramResult result = cli_.Run(Args(c.output, more));
        EXPECT_EQ(result.ExitCode, 2) << result.Errors;
        EXPECT_NE(result.Errors.find("前回のリスト「" + cli_.File(c.previous) + "」"),
                  std::string::npos)
            << result.Errors;
        EXPECT_NE(result.Errors.find(c.says), std::string::npos) << result.Errors;
        if (std::string(c.says).find("「") != std::string::npos) {
            EXPECT_NE(result.Errors.find(WithCsvExtension(cli_.File(c.output)) + "」"),
                      std::string::npos)
                << result.Errors;
        }
        EXPECT_EQ(portal_->Requests().size(), before);
        EXPECT_EQ(Slurp(cli_.File("old.csv")), earlier);
        EXPECT_EQ(Slurp(cli_.File("kept.csv")), "kept");
        EXPECT_FALSE(std::filesystem::exists(cli_.File("new.csv")));
        EXPECT_FALSE(std::filesystem::exists(cli_.File("new.csv.changes.csv")));
    }
}

TEST_F(CliUpdateOnLinux, NoRunWritesTheEarlierListWhileAnUpdateReadsItNorTheOtherWayRound) {
    ASSERT_EQ(cli_.Run(Args("old.csv")).ExitCode, 0);
    const std::string earlier = Slurp(cli_.File("old.csv"));
    {
        // Another copy of the program writing the earlier list.
        std::string refusal;
        RunError refusedAs = RunError::None;
        const std::unique_ptr<FileLock> writer =
            TakeOutputLock(cli_.File("old.csv"), refusal, refusedAs);
        ASSERT_TRUE(writer);
        const ProgramResult result =
            cli_.Run(Args("new.csv", {"--previous", cli_.File("old.csv")}));
        EXPECT_EQ(result.ExitCode, 6) << result.Errors;
        EXPECT_NE(result.Errors.find("別の取得処理が前回のリスト「" + cli_.File("old.csv") +
                                     "」に書き込み中"),
                  std::string::npos)
            << result.Errors;
        EXPECT_FALSE(std::filesystem::exists(cli_.File("new.csv")));
    }
    // An update held at its last listing page, reading the earlier list.
    portal_->SetFault("/prefecture40/", "hang");
    const std::size_t start = portal_->Requests().size();
    BackgroundProgram update(cli_.Program(), Args("new.csv", {"--previous", cli_.File("old.csv")}),
                             "", cli_.File("out.txt"), cli_.File("err.txt"));
    const auto deadline = Clock::now() + std::chrono::seconds(60);
    while (TargetsSince(start).empty() || TargetsSince(start).back() != "/prefecture40/") {
        ASSERT_LT(Clock::now(), deadline) << Slurp(cli_.File("err.txt"));
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    const CliInstall secondCopy;
    const ProgramResult writer = secondCopy.Run(Args("old.csv"));
    EXPECT_EQ(writer.ExitCode, 6) << writer.Errors;
    EXPECT_EQ(Slurp(cli_.File("old.csv")), earlier);
    update.Signal(SIGINT);
    EXPECT_EQ(update.Wait(), 3);
    // A stopped update judges no salon gone.
    EXPECT_NE(Slurp(cli_.File("err.txt")).find(RunNotFinishedText), std::string::npos);
}

// Updates cut short at points spread over the run, then carried on with
// --resume: the new list and the changes file are those of an uncut update.
// CTest labels of KilledUpdates: long linux_only
class KilledUpdates : public CliUpdate {
protected:
    void CutAndResumeAtEveryPoint(const std::vector<std::string>& options);
};

void KilledUpdates::CutAndResumeAtEveryPoint(const std::vector<std::string>& options) {
    ListThenChange(options);
    std::vector<std::string> update = {"--previous", cli_.File("old.csv")};
    const std::size_t before = portal_->Requests().size();
    ASSERT_EQ(cli_.Run(Args("whole.csv", update)).ExitCode, 0);
    const std::vector<std::string> targets = TargetsSince(before);
    const std::string expected = Slurp(cli_.File("whole.csv"));
    // The changes file names its list: compared with the name put back.
    const auto changesOf = [&](const std::string& name) {
        return Slurp(cli_.File(name + ".changes.csv"));
    };
    const std::string expectedChanges = changesOf("whole.csv");

    struct CutPoint {
        int Signal;
        std::string Target;  // held at this page; empty: cut after `Records` records
        int Records = 0;
    };
    const std::vector<CutPoint> points = {
        {SIGKILL, targets[0]},
        {SIGKILL, targets[2]},
        {SIGKILL, "/kr/slnH000113003/"},
        {SIGKILL, "/kr/slnH000113003/tel/"},
        {SIGKILL, targets.back()},
        {SIGKILL, "", 4},
        {SIGKILL, "", 12},
        {SIGINT, "/kr/slnH000113003/tel/"},
        {SIGINT, "", 8},
    };
    for (std::size_t n = 0; n < points.size(); ++n) {
        const CutPoint& point = points[n];
        const std::string output = "cut" + std::to_string(n) + ".csv";
        SCOPED_TRACE(output + " at " + (point.Target.empty() ? "a record" : point.Target));
        if (!point.Target.empty()) portal_->SetFault(point.Target, "hang");
        // Between records the run is slowed, so that the cut lands inside it.
        test::SetEnvironment("KELMORA_TEST_PAUSE_MS", point.Target.empty() ? "40" : "0");
        const std::size_t start = portal_->Requests().size();
        std::vector<std::string> args = Args(output, update);
        args.insert(args.end(), options.begin(), options.end());
        BackgroundProgram run(cli_.Program(), args, "", cli_.File("out.txt"), cli_.File("err.txt"));
        test::SetEnvironment("KELMORA_TEST_PAUSE_MS", "0");
        const auto reached = [&] {
            if (point.Target.empty())
                return SplitLines(Slurp(cli_.File(output))).size() >=
                       static_cast<std::size_t>(point.Records) + 1;
            const std::vector<std::string> now = TargetsSince(start);
            return std::find(now.begin(), now.end(), point.Target) != now.end();
        };
        const auto deadline = Clock::now() + std::chrono::seconds(60);
        while (!reached() && Clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        ASSERT_TRUE(reached()) << "the run never got there";
        run.Signal(point.Signal);
        run.Wait();
        portal_->ClearFaults();

        args.push_back("--resume");
        const ProgramResult resumed = cli_.Run(args);
        EXPECT_EQ(resumed.ExitCode, 0) << resumed.Errors;
        EXPECT_TRUE(Slurp(cli_.File(output)) == expected) << "the resumed list differs";
        EXPECT_TRUE(changesOf(output) == expectedChanges) << "the resumed changes differ";
    }
}

TEST_F(KilledUpdates, ResumeToTheUncutFiles) { CutAndResumeAtEveryPoint({}); }

TEST_F(KilledUpdates, ResumeToTheUncutFilesInUtf8) {
    CutAndResumeAtEveryPoint({"--encoding", "utf-8"});
}

}  // namespace
}  // namespace kel

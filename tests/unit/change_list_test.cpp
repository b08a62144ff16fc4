// What changed between two lists: the salons matched by page URL, once per
// listing, and the changes file written in the newer list's form.
#include "harvest/output/change_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/text.h"
#include "harvest/output/list_compare.h"
#include "harvest/output/output_file.h"
#include "harvest/output/resume.h"
#include "support/sample_portal.h"
#include "support/temp_dir.h"

namespace kel {
namespace {

using Records = std::vector<ListRecord>;

// A record of the salon at `url` (UTF-8 or CP932 values as given).
std::vector<std::string> Salon(const std::string& url, const std::string& name = "salon",
                               const std::string& hours = "10:00") {
    // The values not set below stay empty in every record, so they cannot cause a difference
    // between two salons.
    std::vector<std::string> values(23);
    values[0] = url.substr(url.size() - 3);
    values[1] = name;
    values[10] = hours;
    values[22] = url;
    return values;
}

// The parts of a Change that the tests compare. Record counts from 0, in the newer list for New
// and Changed and in the earlier list for Gone. The defaulted comparison is what EXPECT_EQ on
// whole vectors uses.
struct Seen {
    ChangeKind Kind;
    std::size_t Record;
    std::vector<int> Fields;
    bool operator==(const Seen&) const = default;
};

// Runs CompareLists and keeps the order of its result, so the tests check the order too. The
// default encoding suits plain ASCII values, which have the same bytes in both encodings.
std::vector<Seen> Compared(const Records& earlier, const Records& newer, ChangeRules rules = {},
                           TextEncoding earlierEncoding = TextEncoding::ShiftJis,
                           TextEncoding newerEncoding = TextEncoding::ShiftJis) {
    std::vector<Seen> seen;
    for (const Change& change :
         CompareLists({&earlier, earlierEncoding}, {&newer, newerEncoding}, rules))
        seen.push_back({change.Kind, change.Record, change.ChangedFields});
    return seen;
}

TEST(CompareLists, SalonsAreMatchedByPageUrlOncePerListing) {
    const Records earlier = {Salon("https://x/a1/"), Salon("https://x/b2/"), Salon("https://x/c3/"),
                             Salon("https://x/c3/")};
    // a1 is listed twice now, c3 once, b2 no more, d4 for the first time.
    const Records newer = {Salon("https://x/d4/"), Salon("https://x/a1/"), Salon("https://x/c3/"),
                           Salon("https://x/a1/")};
    // Each listing pairs with one listing of the other side. The first a1 takes the earlier one,
    // so the second, record 3, is new; the first c3 is paired, so the earlier record 3 is gone.
    // The new ones come first and the gone ones after them.
    EXPECT_EQ(Compared(earlier, newer), (std::vector<Seen>{{ChangeKind::New, 0, {}},
                                                           {ChangeKind::New, 3, {}},
                                                           {ChangeKind::Gone, 1, {}},
                                                           {ChangeKind::Gone, 3, {}}}));
    // Without Gone the same lists report just the two new records.
    EXPECT_EQ(Compared(earlier, newer, {.Changed = true, .Gone = false}),
              (std::vector<Seen>{{ChangeKind::New, 0, {}}, {ChangeKind::New, 3, {}}}));
}

TEST(CompareLists, AChangedSalonNamesTheFieldsThatDifferInTheNewerListsOrder) {
    // The two shared salons stand in opposite order in the lists, so a comparison by position
    // would pair the wrong ones.
    const Records earlier = {Salon("https://x/a1/", "A", "10:00"), Salon("https://x/b2/", "B")};
    const Records newer = {Salon("https://x/b2/", "B2"), Salon("https://x/a1/", "A", "11:00"),
                           Salon("https://x/e5/")};
    // Field 1 is the name (B to B2) and field 10 the hours (10:00 to 11:00), as Salon fills them.
    // Changed and new salons are mixed here, in the order of the newer list.
    EXPECT_EQ(Compared(earlier, newer), (std::vector<Seen>{{ChangeKind::Changed, 0, {1}},
                                                           {ChangeKind::Changed, 1, {10}},
                                                           {ChangeKind::New, 2, {}}}));
    // Switching Changed off drops both changed salons. Asking for Gone adds nothing, since both
    // earlier salons are still listed.
    EXPECT_EQ(Compared(earlier, newer, {.Changed = false, .Gone = true}),
              (std::vector<Seen>{{ChangeKind::New, 2, {}}}));
}

TEST(CompareLists, ListsOfTheTwoEncodingsCompareByTheirText) {
    struct Case {
        const char* name;
        std::string cp932;  // as a Shift-JIS list holds the value
        std::string utf8;   // as a UTF-8 list of the same page holds it
        bool same;
    };
    // The pairs marked true differ in their characters but count as one text: a reference against
    // the character it names, a question mark against a character Shift-JIS lacks, another form of
    // quote, or a space on one side only. The pair 平日 10:00 and 平日 11:00 shows that a real
    // difference is still reported.
    const Case cases[] = {
        {"the same text", Utf8ToShiftJis("営業時間 10:00"), "営業時間 10:00", true},
        {"other text", Utf8ToShiftJis("平日 10:00"), "平日 11:00", false},
        {"a reference kept", Utf8ToShiftJis("Ｋ&amp;Ｔビル"), "Ｋ&Ｔビル", true},
        {"a character the code page lacks", Utf8ToShiftJis("ネイル? &#x1F338;"), "ネイル💅 🌸", true},
        {"a quote reference", Utf8ToShiftJis("″私″"), "\"私\"", true},
        {"a space where the other has none", Utf8ToShiftJis("3-14-8青山"), "3-14-8 青山", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The value under test goes in as the name, so a difference shows up as field 1.
        const Records earlier = {Salon("https://x/a1/", c.cp932)};
        const Records newer = {Salon("https://x/a1/", c.utf8)};
        const std::vector<Seen> expected =
            c.same ? std::vector<Seen>{} : std::vector<Seen>{{ChangeKind::Changed, 0, {1}}};
        EXPECT_EQ(Compared(earlier, newer, {}, TextEncoding::ShiftJis, TextEncoding::Utf8),
                  expected);
        // The same pair with the lists swapped must give the same answer, whichever side holds the
        // Shift-JIS text.
        EXPECT_EQ(Compared(newer, earlier, {}, TextEncoding::Utf8, TextEncoding::ShiftJis),
                  expected);
    }
}

// The header line of a changes file, in UTF-8.
std::string ChangesHeader() {
    // A changes file has the list's own columns with one more on each side: the kind of change
    // before them and the names of the changed fields after them.
    std::vector<std::string> labels = {"変化"};
    for (const char* label : CsvFieldLabels()) labels.push_back(label);
    labels.push_back("変更項目");
    return BuildCsvLine(labels) + "\r\n";
}

TEST(WriteChangesFile, WritesTheNewerListsFormWithTheRecordOfEachChange) {
    TempDir dir;
    // The earlier list is in Shift-JIS and the newer one in UTF-8, so its record of the closed
    // salon has to be converted before it can be written.
    const Records earlier = {Salon("https://x/a1/", Utf8ToShiftJis("旧店"), "10:00"),
                             Salon("https://x/b2/", Utf8ToShiftJis("閉店"))};
    const Records newer = {Salon("https://x/a1/", "新店", "11:00"), Salon("https://x/c3/", "開店")};
    // The default rules report all three kinds here: a1 changed, c3 new and b2 gone.
    const std::vector<Change> changes =
        CompareLists({&earlier, TextEncoding::ShiftJis}, {&newer, TextEncoding::Utf8}, {});
    std::string problem;
    ASSERT_TRUE(WriteChangesFile(dir.File("new.csv.changes.csv"),
                                 {&earlier, TextEncoding::ShiftJis}, {&newer, TextEncoding::Utf8},
                                 changes, problem))
        << problem;
    // Builds an expected line. The record comes by value, so the two additions leave the list's
    // own record as it was. The last column joins the labels of the changed fields with a middle
    // dot: fields 1 and 10 give 店舗名・営業時間.
    const auto row = [](const char* kind, std::vector<std::string> record, const char* fields) {
        record.insert(record.begin(), kind);
        record.push_back(fields);
        return BuildCsvLine(record) + "\r\n";
    };
    // The earlier list's record of the salon gone, in the newer list's encoding.
    EXPECT_EQ(ReadFile(dir.File("new.csv.changes.csv")),
              "\xEF\xBB\xBF" + ChangesHeader() +
                  row("変更", newer[0].Values(), "店舗名・営業時間") +
                  row("新規", newer[1].Values(), "") +
                  row("掲載終了", Salon("https://x/b2/", "閉店"), ""));
    // No temporary file may be left beside the finished one.
    EXPECT_FALSE(std::filesystem::exists(dir.File("new.csv.changes.csv.tmp")));

    // In Shift-JIS without a byte-order mark; a folder in its place is told.
    ASSERT_TRUE(WriteChangesFile(dir.File("sjis.csv"), {&newer, TextEncoding::Utf8},
                                 {&earlier, TextEncoding::ShiftJis}, {}, problem));
    // The lists have changed places, so the newer one is now in Shift-JIS and the file follows it.
    // An empty set of changes still writes the header line.
    EXPECT_EQ(ReadFile(dir.File("sjis.csv")), Utf8ToShiftJis(ChangesHeader()));
    // A folder of that name makes the writing fail for root as well, which taking away permissions
    // would not.
    std::filesystem::create_directory(dir.File("folder.csv"));
    EXPECT_FALSE(WriteChangesFile(dir.File("folder.csv"), {&newer, TextEncoding::Utf8},
                                  {&earlier, TextEncoding::ShiftJis}, {}, problem));
    // The message has to name the path that could not be written.
    EXPECT_NE(problem.find("変化の一覧「" + dir.File("folder.csv") + "」を書き出せませんでした"),
              std::string::npos)
        << problem;
}

TEST(CompareListFiles, RefusesWhatIsNoListOfOursAndAChangesFileInAListsPlace) {
    TempDir dir;
    // Both lists get this same content, so the only valid comparison in this test finds no
    // changes.
    const std::string list =
        CsvHeaderLine() + "\r\n" + BuildCsvLine(Salon("https://x/a1/")) + "\r\n";
    WriteFile(dir.File("old.csv"), list);
    WriteFile(dir.File("new.csv"), list);
    // A CSV file with other columns, which must be refused as not being a list of this program.
    WriteFile(dir.File("other.csv"), "店舗名,電話番号\r\nA,1\r\n");
    struct Case {
        const char* earlier;
        const char* newer;
        const char* changes;
        const char* says;
    };
    // Each case spoils one thing: the earlier file is of another form, the newer file does not
    // exist, or the changes would go to the newer list's own path.
    const Case cases[] = {
        {"other.csv", "new.csv", "changes.csv", "このプログラムが書き出したリストではありません"},
        {"old.csv", "none.csv", "changes.csv", "新しいリスト「"},
        {"old.csv", "new.csv", "new.csv", "と同じファイルです"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.says);
        ComparedLists counts;
        const std::optional<RunRefusal> refused =
            CompareListFiles(dir.File(c.earlier), dir.File(c.newer), dir.File(c.changes), counts);
        ASSERT_TRUE(refused);
        // The three refusals share one kind, so the text alone tells them apart.
        EXPECT_EQ(refused->Reason, RunRefusal::Kind::Previous);
        EXPECT_NE(refused->Text.find(c.says), std::string::npos) << refused->Text;
        // A refusal must come before anything is written. This holds only because the valid
        // comparison, which creates changes.csv, runs after the loop.
        EXPECT_FALSE(std::filesystem::exists(dir.File("changes.csv")));
        // Matters most in the third case, where the path for the changes is this very list.
        EXPECT_EQ(ReadFile(dir.File("new.csv")), list);
    }
    ComparedLists counts;
    // An empty result means that the comparison was done.
    EXPECT_FALSE(CompareListFiles(dir.File("old.csv"), dir.File("new.csv"), dir.File("changes.csv"),
                                  counts));
    // Two equal lists leave the header line alone, in Shift-JIS and without a byte-order mark.
    EXPECT_EQ(ReadFile(dir.File("changes.csv")), Utf8ToShiftJis(ChangesHeader()));
}

}  // namespace
}  // namespace kel

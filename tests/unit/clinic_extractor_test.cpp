/*
 * Runs ExtractClinic on prepared pages and compares the 23-field record it writes. RunClinic puts
 * a page body under the one clinic address, runs the extractor and returns the single record.
 * Expected records start from PresetRecord, and a test overwrites just the fields its page should
 * change, so a field filled by mistake fails the comparison too. Entry builds the structured data
 * from which the opening hours and closing days are worked out. Each run gets a bench of its own,
 * so pages, a stop request or captured records do not leak into the next case.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "extract/extractors.h"
#include "extract/salon_record.h"
#include "support/extract_fakes.h"

namespace kel {
namespace {

using test::ExpectedLine;
using test::ExtractBench;
using test::FixtureText;

// The c0001234 in this address is also the expected shop code. It is expected even when no page
// can be read, so it has to come from the address.
const std::string kUrl = std::string(test::FixtureBase) + "/clinic/c0001234/";

// The record of a clinic page that gives nothing: frame fields and presets.
std::vector<std::string> PresetRecord() {
    // Fields not set below are expected to be empty, which differs from the fields preset to a
    // dash. The closing days are left out because they depend on the hours found, so each test
    // sets them.
    std::vector<std::string> record(23);
    record[sfShopCode] = "c0001234";
    record[sfConditions] = "－";
    record[sfCategory] = "美容クリニック";
    record[sfHomePage] = "－";
    record[sfCutPrice] = "－";
    record[sfStaff] = "－";
    record[sfParticulars] = "－";
    record[sfPageUrl] = kUrl;
    return record;
}

// Returns an empty vector unless exactly one record was written. A caller that reads single fields
// must check the size first.
std::vector<std::string> RunClinic(ExtractBench& bench, const std::string& page) {
    bench.Pages.Bodies[kUrl] = page;
    bench.Run(ExtractClinic, kUrl);
    const auto records = bench.Records();
    return records.size() == 1 ? records[0] : std::vector<std::string>{};
}

TEST(ExtractClinic, ReadsTheWholeRecordFromADetailPage) {
    ExtractBench bench;
    const std::vector<std::string> record = RunClinic(bench, FixtureText("pages/clinic.html"));

    std::vector<std::string> expected = PresetRecord();
    expected[sfName] = "エルシア美容クリニック&スキンケア 新宿院";
    expected[sfKana] = "エルシアビヨウクリニック シンジュクイン";
    expected[sfCatchCopy] = "肌悩みに寄り添う オーダーメイド治療";
    expected[sfTelephone] = "03-5321-7788";
    expected[sfPostalCode] = "〒150-0042";
    expected[sfAddress] = "東京都新宿区西新宿1-19-5 新宿スクエアビル7Ｆ";
    expected[sfAccess] =
        "JR新宿駅西口より徒歩5分 西口地下通路C8出口を出て右手のビルです。 "
        "1階にコンビニがあります。";
    // The page gives no hours for Sunday or public holidays. They are missing from this text and
    // show up as the closing days below.
    expected[sfHours] =
        "月 : 10:00～19:00、火 : 10:00～19:00、水 : 10:00～19:00、木 : 10:00～19:00、"
        "金 : 10:00～19:00、土 : 10:00～19:00";
    expected[sfClosingDays] = "日、祝";
    expected[sfPayment] = "VISA、JCB、AMEX";
    expected[sfSeats] = "診察室 3室、施術用ベッド 8台、パウダールーム 2室";
    expected[sfParking] = "なし（近隣のコインパーキングをご利用ください）";
    expected[sfRemarks] = "院長 山田 花子 （日本形成外科学会 専門医）";
    expected[sfRating] = "4.31";
    expected[sfReviews] = "87";
    EXPECT_EQ(record, expected);
    // The output line is checked as well as the record, so a fault in writing the values shows
    // even when the values are right.
    EXPECT_EQ(bench.Output(), ExpectedLine(expected));
    // One clinic costs exactly one request, and it is asked for as a detail page.
    EXPECT_EQ(bench.Pages.Fetched(),
              (std::vector<std::pair<std::string, PageKind>>{{kUrl, PageKind::Detail}}));
    EXPECT_EQ(bench.Results[0].Pages,
              (std::vector<FetchedPage>{{kUrl, PageKind::Detail, PageEnding::Read}}));
}

// One opening-hours entry of the structured data, one key per line.
std::string Entry(const std::string& day, const std::string& opens, const std::string& closes) {
    // The closing time stands on the line before the day and the opening time on the line after
    // it. Keep this order and the line breaks: the hours are read from the lines around the day's
    // line, as the cases on a first or last day line show.
    return "{\n\"closes\": \"" + closes + "\",\n\"dayOfWeek\": \"" + day + "\",\n\"opens\": \"" +
           opens + "\"\n},\n";
}

TEST(ExtractClinic, BuildsOpeningHoursAndClosingDaysFromTheStructuredData) {
    struct Case {
        const char* name;
        std::string page;
        const char* hours;
        const char* closingDays;
    };
    // All eight days, public holidays included, have hours here. Only then is there no closed day
    // to list, and the field reads 不定休 instead.
    const std::string everyDay =
        Entry("Monday", "10:00", "20:00") + Entry("Tuesday", "10:00", "20:00") +
        Entry("Wednesday", "10:00", "20:00") + Entry("Thursday", "10:00", "20:00") +
        Entry("Friday", "10:00", "20:00") + Entry("Saturday", "09:00", "18:00") +
        Entry("Sunday", "09:00", "18:00") + Entry("PublicHolidays", "09:00", "17:00");
    // Two entries for one day share its mark, as in 09:00～13:00、15:00～19:00. A day name that is
    // not recognised adds no hours, so the Tuesday written as a schema.org address is listed as
    // closed. Sunday without an opening line still counts as open, with 19:00 and no ～ sign.
    const Case cases[] = {
        {"two Monday entries",
         Entry("Monday", "09:00", "13:00") + Entry("Monday", "15:00", "19:00"),
         "月 : 09:00～13:00、15:00～19:00", "火、水、木、金、土、日、祝"},
        {"all eight days", everyDay,
         "月 : 10:00～20:00、火 : 10:00～20:00、水 : 10:00～20:00、木 : 10:00～20:00、"
         "金 : 10:00～20:00、土 : 09:00～18:00、日 : 09:00～18:00、祝 : 09:00～17:00",
         "不定休"},
        {"day names in other letter case count, decorated ones do not",
         Entry("MONDAY", "10:00", "19:00") + Entry("https://schema.org/Tuesday", "10:00", "19:00"),
         "月 : 10:00～19:00", "火、水、木、金、土、日、祝"},
        {"a day line that is the first or the last line is ignored",
         "\"dayOfWeek\": \"Monday\",\n\"opens\": \"10:00\"\n\"closes\": \"19:00\",\n"
         "\"dayOfWeek\": \"Friday\"",
         "", "月、火、水、木、金、土、日、祝"},
        {"an entry without an opening line gives the closing time alone",
         "{\n\"closes\": \"19:00\",\n\"dayOfWeek\": \"Sunday\"\n},", "日 : 19:00",
         "月、火、水、木、金、土、祝"},
    };
    for (const Case& c : cases) {
        ExtractBench bench;
        const std::vector<std::string> record = RunClinic(bench, c.page);
        // Stops the test here, because RunClinic may have returned an empty vector and the lines
        // below index into it.
        ASSERT_EQ(record.size(), 23u) << c.name;
        EXPECT_EQ(record[sfHours], c.hours) << c.name;
        EXPECT_EQ(record[sfClosingDays], c.closingDays) << c.name;
    }
}

TEST(ExtractClinic, LineRulesTakeOnlyWhatTheirKeyAllows) {
    struct Case {
        const char* name;
        const char* page;
        std::vector<std::pair<int, std::string>> fields;
    };
    // Entities are turned into characters, &quot; into ″ and &amp; into &, and a <br> becomes a
    // space. In the name and kana cases a second, incomplete line follows the good one: it must
    // neither replace the value nor add to it.
    const Case cases[] = {
        {"kana and catchphrase on one line give only the kana",
         "data-v-1><dd class=\"clinic-overview__clinic-kana\">カナ</dd><p "
         "class=\"clinic-overview__catchphrase\">キャッチ</p></div></div>",
         {{sfKana, "カナ"}}},
        {"directions alone",
         "onclick=\"x\"><p class=\"c-paragraph\">道案内</p></th><td class=\"table__cell\"><p "
         "class=\"c-paragraph\">南口から<br>徒歩1分</p></td></tr>",
         {{sfAccess, "南口から 徒歩1分"}}},
        {"name entities and a line without </h1>",
         "<header><h1>&quot;ルナ&quot; クリニック&amp;スパ</h1>\n<header><h1>次の院",
         {{sfName, "″ルナ″ クリニック&スパ"}}},
        {"a kana line needs both <dd and </dd>",
         "data-a=\"__clinic-kana\"><dd class=\"k\">カナ</dd>\ndata-b=\"__clinic-kana\"><dd "
         "class=\"k\">途中",
         {{sfKana, "カナ"}}},
    };
    for (const Case& c : cases) {
        ExtractBench bench;
        std::vector<std::string> expected = PresetRecord();
        // Just the listed fields change. The first case therefore also checks that the catchphrase
        // stays empty when the kana on the same line has been taken.
        for (const auto& [field, value] : c.fields) expected[field] = value;
        // None of these pages has an opening-hours entry, so all eight days count as closed.
        expected[sfClosingDays] = "月、火、水、木、金、土、日、祝";
        EXPECT_EQ(RunClinic(bench, c.page), expected) << c.name;
    }
}

TEST(ExtractClinic, WithoutAPageWritesPresetsAndEveryDayClosed) {
    ExtractBench bench;
    bench.Run(ExtractClinic, kUrl);  // the page source has no page for it
    std::vector<std::string> expected = PresetRecord();
    expected[sfClosingDays] = "月、火、水、木、金、土、日、祝";
    EXPECT_EQ(bench.Records(), std::vector<std::vector<std::string>>{expected});
    // The failed fetch is still recorded, with its ending, although the record itself is written
    // from the presets.
    EXPECT_EQ(bench.Results[0].Pages,
              (std::vector<FetchedPage>{{kUrl, PageKind::Detail, PageEnding::NoResponse}}));
}

TEST(ExtractClinic, StopRequestWhileReadingStillAssemblesHoursWithoutPostalCode) {
    ExtractBench bench;
    // The stop is set while the page is being fetched, so it already stands when the first line is
    // read. That line is still used, and the name on the following line is not.
    bench.Pages.OnFetch = [&](const std::string&, PageKind) { bench.StopRequested = true; };
    const std::vector<std::string> record =
        RunClinic(bench,
                  "oncopy=\"\"><p class=\"c-paragraph\">住所</p></th><td class=\"table__cell\"><p "
                  "class=\"c-paragraph\">東京都中央区銀座１－２</p></td></tr>\n"
                  "<header><h1>読まれない</h1>\n");
    std::vector<std::string> expected = PresetRecord();
    // The full-width １－２ of the page comes out as 1-2.
    expected[sfAddress] = "東京都中央区銀座1-2";
    expected[sfClosingDays] = "月、火、水、木、金、土、日、祝";
    EXPECT_EQ(record, expected);
    // No address was handed to the postal lookup after the stop, which is why the postal code
    // stays empty above.
    EXPECT_TRUE(bench.Postal.Addresses.empty());
}

TEST(ExtractClinic, NamesTheEightDaysWithoutRegardToCase) {
    // Each day name as the portal writes it, each day with hours of its own: a
    // name read as another day would move its hours to that day's mark.
    ExtractBench bench;
    const std::vector<std::string> record = RunClinic(
        bench, Entry("Monday", "10:00", "19:00") + Entry("Tuesday", "10:30", "19:30") +
                   Entry("Wednesday", "11:00", "20:00") + Entry("Thursday", "11:30", "20:30") +
                   Entry("Friday", "12:00", "21:00") + Entry("Saturday", "09:00", "18:00") +
                   Entry("Sunday", "09:30", "17:30") + Entry("PublicHolidays", "13:00", "16:00"));
    ASSERT_EQ(record.size(), 23u);
    EXPECT_EQ(record[sfHours],
              "月 : 10:00～19:00、火 : 10:30～19:30、水 : 11:00～20:00、木 : 11:30～20:30、"
              "金 : 12:00～21:00、土 : 09:00～18:00、日 : 09:30～17:30、祝 : 13:00～16:00");
    EXPECT_EQ(record[sfClosingDays], "不定休");

    // Other letter cases count; a shortened, another, an empty or a full-width
    // name does not, and its entry is ignored.
    ExtractBench other;
    // Each name that must be ignored has times found nowhere else, such as 08:10 for "Holiday". If
    // one were matched after all, its times would appear in the hours below and tell which.
    const std::vector<std::string> otherRecord = RunClinic(
        other, Entry("MONDAY", "10:00", "19:00") + Entry("publicholidays", "13:00", "16:00") +
                   Entry("Mon", "08:00", "09:00") + Entry("Holiday", "08:10", "09:10") +
                   Entry("", "08:20", "09:20") + Entry("ＭＯＮＤＡＹ", "08:30", "09:30"));
    ASSERT_EQ(otherRecord.size(), 23u);
    EXPECT_EQ(otherRecord[sfHours], "月 : 10:00～19:00、祝 : 13:00～16:00");
    EXPECT_EQ(otherRecord[sfClosingDays], "火、水、木、金、土、日");

    // A page's day name reaches the lookup trimmed; padding is no match either.
    EXPECT_EQ(DayIndex(" Monday"), -1);
}

}  // namespace
}  // namespace kel

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/text.h"
#include "extract/extractors.h"
#include "extract/salon_record.h"
#include "support/extract_fakes.h"

namespace kel {
namespace {

using test::ExpectedLine;
using test::ExtractBench;
using test::FixtureText;

const std::string kUrl = std::string(test::FixtureBase) + "/slnH000123456/";

TEST(ExtractHairSalon, ReadsTheWholeRecordFromADetailPage) {
    ExtractBench bench;
    bench.Pages.Bodies[kUrl] = FixtureText("pages/hair_salon.html");
    bench.Run(ExtractHairSalon, kUrl);

    const std::vector<std::string> expected = {
        "slnH000123456",
        "ヘアサロン リュクス 渋谷店",  // cut before 【, full-width space cleaned
        "ヘアサロン リュクス シブヤテン",
        // The emoji line still gives its text: the emoji becomes "?", which a
        // catch copy keeps.
        "髪質改善と透明感カラーで″なりたい″を叶える? 迷ったらまずはご相談を?",
        "ネット予約可、駐車場あり、カード支払OK",
        "ヘアサロン",
        "03-6415-7788",  // from the JSON block; the table's 電話番号 row is ignored
        "〒150-0042",
        "東京都渋谷区宇田川町32-12ルミナス渋谷ビル&amp;テラス5Ｆ",
        "JR渋谷駅ハチ公口より徒歩3分 センター街を抜けて右手のビルです",
        "平日 10:00～20:00 土日祝 9:00～19:00",
        "毎週火曜日",
        "VISA、MasterCard、JCB",  // only pieces i+2..i+4 of a cell are read
        "https://luxe-hair.example.jp/",
        "￥5,500～",
        "セット面6席／シャンプー台3台",  // a 設備 row fills 設備／席数
        "総数7人（スタイリスト5人／アシスタント2人）",
        "提携駐車場あり（2時間無料）",  // the 駐車場 row after the JSON block is not read
        "人気No.1メニュー\"髪質改善トリートメント\"",
        "韓国語対応可（    OK）",  // characters without a CP932 form: "?" → space
        "4.85",
        "125",
        kUrl,
    };
    EXPECT_EQ(bench.Records(), std::vector<std::vector<std::string>>{expected});
    EXPECT_EQ(bench.Output(), ExpectedLine(expected));
    EXPECT_EQ(bench.Pages.Fetched(),
              (std::vector<std::pair<std::string, PageKind>>{{kUrl, PageKind::Detail}}));
    ASSERT_EQ(bench.Postal.Addresses.size(), 1u);
    EXPECT_EQ(ShiftJisToUtf8(bench.Postal.Addresses[0]),
              "東京都渋谷区宇田川町32-12ルミナス渋谷ビル&amp;テラス5Ｆ");
    EXPECT_EQ(bench.Results[0].Pages,
              (std::vector<FetchedPage>{{kUrl, PageKind::Detail, PageEnding::Read}}));
}

// Small pages that show one rule each: the page (UTF-8) and the fields it
// should fill; every other field must stay as the frame left it.
struct PieceCase {
    const char* name;
    const char* page;
    std::vector<std::pair<int, std::string>> fields;
};
void PrintTo(const PieceCase& c, std::ostream* os) { *os << c.name; }

using Records = std::vector<std::vector<std::string>>;

// The records `page` gives, the postal lookup answering "〒100-0001".
Records RecordsOf(const std::string& page) {
    ExtractBench bench;
    bench.Postal.Code = "〒100-0001";
    bench.Pages.Bodies[kUrl] = page;
    bench.Run(ExtractHairSalon, kUrl);
    return bench.Records();
}

// The frame's fields and `fields`; an address brings the lookup's postal code.
std::vector<std::string> ExpectedRecord(const std::vector<std::pair<int, std::string>>& fields) {
    std::vector<std::string> expected(23);
    expected[sfShopCode] = "slnH000123456";
    expected[sfCategory] = "ヘアサロン";
    expected[sfPageUrl] = kUrl;
    for (const auto& [field, value] : fields) expected[field] = value;
    if (!expected[sfAddress].empty()) expected[sfPostalCode] = "〒100-0001";
    return expected;
}

class HairPieceRules : public ::testing::TestWithParam<PieceCase> {};

TEST_P(HairPieceRules, FillExactlyTheirFields) {
    const PieceCase& c = GetParam();
    const Records records = RecordsOf(c.page);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0], ExpectedRecord(c.fields));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HairPieceRules,
    ::testing::Values(
        PieceCase{"NameBeginningWithBracketIsKeptWhole",
                  "<p class=\"detailTitle\"><a href=\"/x/\">【NEW】サロンB</a></p>",
                  {{sfName, "【NEW】サロンB"}}},
        PieceCase{"NameMarkerNeedsItsClosingQuote",
                  "<p class=\"detailTitle detailTitleKana\">カナ</p><p>次</p>",
                  {{sfKana, "カナ"}}},
        PieceCase{"QuestionMarkStaysInNameAndCatchCopyButNotInTableValues",
                  "<p class=\"detailTitle\"><a>Why? Salon</a></p>\n"
                  "<p class=\"shopCatchCopy\"><span><strong>似合う?</strong></span></p>\n"
                  "<table><tr><th>定休日</th><td>月?火</td></tr></table>",
                  {{sfName, "Why? Salon"}, {sfCatchCopy, "似合う?"}, {sfClosingDays, "月 火"}}},
        PieceCase{"LaterOtherRowReplacesTheFeatureList",
                  "<p class=\"detailTitleKana\">カナ</p><dl><dd><span>ネット予約可</span>"
                  "<span>駐車場あり</span></dd></dl>\n"
                  "<table><tr><th>その他</th><td>&quot;当日予約&quot;OK</td></tr></table>",
                  {{sfKana, "カナ"}, {sfConditions, "″当日予約″OK"}}},
        PieceCase{"FeatureListEndsAtADiv",
                  "<p class=\"detailTitleKana\">カナ</p><dl><span>ネット予約可</span>"
                  "<div class=\"more\"><span>駐車場あり</span></div></dl>",
                  {{sfKana, "カナ"}, {sfConditions, "ネット予約可"}}},
        PieceCase{"TelephoneRowIsIgnoredWithoutJson",
                  "<table><tr><th>電話番号</th><td>03-0000-0000</td></tr></table>",
                  {}},
        PieceCase{
            "AddressKeepsAmpAndLosesNbsp",
            "<table><tr><th>住所</th><td>大阪府大阪市北区梅田１－１&nbsp;A&amp;B館&nbsp;３Ｆ</td>"
            "</tr></table>",
            {{sfAddress, "大阪府大阪市北区梅田1-1A&amp;B館3Ｆ"}}},
        PieceCase{"JsonWithoutCommaAfterTelephoneDoesNotEndTheWalk",
                  "<script>\n{\"@context\": \"https://schema.org\", \"telephone\": \"03-1\"}"
                  "</script>\n<span class=\"rating-score\">4.00</span>",
                  {{sfRating, "4.00"}}},
        PieceCase{"QuotedPieceSwallowsTheDelimiters",
                  // A piece that begins with a double quote runs to its closing
                  // quote, ">" included, so the rating piece is two pieces on.
                  "<span class=\"rating-score\">\"4>5\"><b>4.5</span>",
                  {{sfRating, "4>5"}}}),
    [](const ::testing::TestParamInfo<PieceCase>& info) { return info.param.name; });

TEST(ExtractHairSalon, StopRequestWhileReadingStillWritesTheRecordWithoutPostalCode) {
    ExtractBench bench;
    bench.Pages.Bodies[kUrl] =
        "<th>住所</th><td>東京都渋谷区神南１－１</td>\n<span class=\"rating-score\">4.1</span>";
    bench.Pages.OnFetch = [&](const std::string&, PageKind) { bench.StopRequested = true; };
    bench.Run(ExtractHairSalon, kUrl);

    // The walk reads the row at hand, then stops before the rating.
    std::vector<std::string> expected(23);
    expected[sfShopCode] = "slnH000123456";
    expected[sfCategory] = "ヘアサロン";
    expected[sfAddress] = "東京都渋谷区神南1-1";
    expected[sfPageUrl] = kUrl;
    EXPECT_EQ(bench.Records(), std::vector<std::vector<std::string>>{expected});
    EXPECT_TRUE(bench.Postal.Addresses.empty());
}

// A detail table as the hair salon page writes it: one row per label and cell.
std::string TablePage(const std::vector<std::pair<std::string, std::string>>& rows) {
    std::string page = "<table class=\"slnDataTbl\">\n";
    for (const auto& [label, cell] : rows) {
        page += "<tr>\n<th class=\"w120\">" + label + "</th>\n<td>" + cell + "</td>\n</tr>\n";
    }
    return page + "</table>\n";
}

TEST(ExtractHairSalon, EveryTableLabelFillsItsOwnField) {
    // Each label once, each with a value of its own: a label that named another
    // field would move its value there.
    const std::vector<std::pair<std::string, std::string>> rows = {
        // The telephone comes from the JSON block, so this row fills nothing
        // here; the other salons' telephone-page tests show the row itself.
        {"電話番号", "03-1111-2222"},
        {"住所", "東京都渋谷区神南１－２－３"},
        {"アクセス・道案内", "渋谷駅ハチ公口より徒歩4分"},
        {"営業時間", "10:00～20:00"},
        {"定休日", "毎週月曜日"},
        {"支払い方法", "VISA、JCB"},
        {"お店のホームページ",
         "<a href=\"https://mori-hair.example.jp/\" target=\"_blank\">"
         "https://mori-hair.example.jp/</a>"},
        {"カット価格", "￥4,400～"},
        {"席数", "セット面4席"},
        {"スタッフ数", "総数3人"},
        {"駐車場", "なし"},
        {"こだわり条件", "個室あり"},
        {"備考", "完全予約制"},
    };
    const std::vector<std::string> expected = ExpectedRecord({
        {sfAddress, "東京都渋谷区神南1-2-3"},
        {sfAccess, "渋谷駅ハチ公口より徒歩4分"},
        {sfHours, "10:00～20:00"},
        {sfClosingDays, "毎週月曜日"},
        {sfPayment, "VISA、JCB"},
        {sfHomePage, "https://mori-hair.example.jp/"},
        {sfCutPrice, "￥4,400～"},
        {sfSeats, "セット面4席"},
        {sfStaff, "総数3人"},
        {sfParking, "なし"},
        {sfParticulars, "個室あり"},
        {sfRemarks, "完全予約制"},
    });
    EXPECT_EQ(RecordsOf(TablePage(rows)), Records{expected});

    // "設備" is the seats row under another name.
    EXPECT_EQ(RecordsOf(TablePage({{"設備", "シャンプー台2台"}})),
              Records{ExpectedRecord({{sfSeats, "シャンプー台2台"}})});

    // Only a whole label counts: one with more text or a space after it, and an
    // empty one, fill nothing.
    EXPECT_EQ(RecordsOf(TablePage({{"住所・アクセス", "東京都港区1"},
                                   {"住所 ", "東京都港区2"},
                                   {"設備数", "3台"},
                                   {"", "空の見出し"}})),
              Records{ExpectedRecord({})});

    // "その他" is not in the label table: the row reader maps it to the conditions.
    EXPECT_EQ(ColumnForLabel(Utf8ToShiftJis("その他")), -1);
}

}  // namespace
}  // namespace kel

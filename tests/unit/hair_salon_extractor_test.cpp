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

class HairPieceRules : public ::testing::TestWithParam<PieceCase> {};

TEST_P(HairPieceRules, FillExactlyTheirFields) {
    const PieceCase& c = GetParam();
    ExtractBench bench;
    bench.Postal.Code = "〒100-0001";
    bench.Pages.Bodies[kUrl] = c.page;
    bench.Run(ExtractHairSalon, kUrl);

    std::vector<std::string> expected(23);
    expected[sfShopCode] = "slnH000123456";
    expected[sfCategory] = "ヘアサロン";
    expected[sfPageUrl] = kUrl;
    for (const auto& [field, value] : c.fields) expected[field] = value;
    if (!expected[sfAddress].empty()) expected[sfPostalCode] = "〒100-0001";
    ASSERT_EQ(bench.Records().size(), 1u);
    EXPECT_EQ(bench.Records()[0], expected);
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

TEST(ColumnForLabel, MapsWholeLabelsOnly) {
    const std::vector<std::pair<const char*, int>> cases = {
        {"電話番号", 6},
        {"住所", 8},
        {"アクセス・道案内", 9},
        {"営業時間", 10},
        {"定休日", 11},
        {"支払い方法", 12},
        {"お店のホームページ", 13},
        {"カット価格", 14},
        {"席数", 15},
        {"設備", 15},
        {"スタッフ数", 16},
        {"駐車場", 17},
        {"こだわり条件", 18},
        {"備考", 19},
        // Not in the table: the caller maps その他; no partial or padded match.
        {"その他", -1},
        {"住所・アクセス", -1},
        {"住所 ", -1},
        {"設備数", -1},
        {"", -1},
    };
    for (const auto& [label, field] : cases) {
        EXPECT_EQ(ColumnForLabel(Utf8ToShiftJis(label)), field) << label;
    }
}

}  // namespace
}  // namespace kel

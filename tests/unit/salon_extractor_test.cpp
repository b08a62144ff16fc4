/*
 * Runs ExtractSalon on pages held by an ExtractBench and checks the record it writes and, in the
 * full-page and telephone tests, the pages it fetched. Bodies are stored under their URL before
 * Run, since the extractor asks for the detail page and then, from its telephone row, for a second
 * page. One test compares a full record from two fixture pages; the parameterised cases each feed
 * a few lines and demand that every field not named stays empty. The last two cover a telephone
 * page that does not answer and a stop request in mid-page.
 */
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

// The last path segment is the shop code expected in the record's first field, and the telephone
// page's URL is this one plus "tel/". Changing the slug means changing the expected codes below.
const std::string kUrl = std::string(test::FixtureBase) + "/kr/slnH000234567/";
const std::string kTelUrl = kUrl + "tel/";

TEST(ExtractSalon, ReadsTheWholeRecordFromADetailPageAndItsTelephonePage) {
    ExtractBench bench(1);
    bench.Pages.Bodies[kUrl] = FixtureText("pages/salon_nail.html");
    bench.Pages.Bodies[kTelUrl] = FixtureText("pages/salon_nail_tel.html");
    bench.Run(ExtractSalon, kUrl);

    // The values stand in column order, so a new or moved field shifts everything after it and has
    // to be matched here.
    const std::vector<std::string> expected = {
        "slnH000234567",
        "ネイルサロン ルミエール 表参道",
        "ネイルサロン ルミエール オモテサンドウ",
        "指先から″私らしさ″を? ワンカラー￥4,980～",  // the emoji becomes "?"
        // '</dl></div>' is no stop line: its empty text adds a lone "、".
        "ネット予約可、カード支払OK、",
        "ネイル、まつげ、ワックス脱毛",
        "03-6433-5521",
        "〒150-0042",
        "東京都港区南青山3-14-8青山Ｋ&amp;Ｔビル2Ｆ",
        "東京メトロ表参道駅A4出口より徒歩2分 骨董通り沿い、1階にカフェがあるビルです",
        "10:00～21:00（最終受付20:00）",
        "不定休",
        "VISA/MasterCard/JCB/AMEX/PayPay",
        "https://lumiere-nail.example.jp/",
        "－",  // no カット価格 row: the preset stays
        "ネイル席4席／アイ用ベッド2台",
        "総数6人（ネイリスト4人／アイリスト2人）",
        "なし",  // the 駐車場 row after the review count is not read
        "\"持ち込みデザイン\"OK?要事前相談",  // "?" stays in other salons' values
        "",  // the 備考 row before the サロンデータ heading is not read
        "4.72",
        "125",
        kUrl,
    };
    EXPECT_EQ(bench.Records(), std::vector<std::vector<std::string>>{expected});
    EXPECT_EQ(bench.Output(), ExpectedLine(expected));
    // Order matters: the detail page comes first, and the telephone page is requested once, after
    // it.
    EXPECT_EQ(bench.Pages.Fetched(),
              (std::vector<std::pair<std::string, PageKind>>{{kUrl, PageKind::Detail},
                                                             {kTelUrl, PageKind::Telephone}}));
    EXPECT_EQ(bench.Results[0].Pages,
              (std::vector<FetchedPage>{{kUrl, PageKind::Detail, PageEnding::Read},
                                        {kTelUrl, PageKind::Telephone, PageEnding::Read}}));
}

// A small page: its lines (UTF-8), the category, and the fields it should
// fill beyond the shop code and URL.
struct LineCase {
    // This becomes part of the gtest test name, so it must be unique and hold only letters and
    // digits.
    const char* name;
    int category;
    std::vector<const char*> lines;
    std::vector<std::pair<int, std::string>> fields;
};
// gtest finds this by argument-dependent lookup, so it must stay in the namespace of LineCase.
// Without it a failure would print the struct as raw bytes.
void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }

class SalonLineRules : public ::testing::TestWithParam<LineCase> {};

TEST_P(SalonLineRules, FillExactlyTheirFields) {
    const LineCase& c = GetParam();
    ExtractBench bench(c.category);
    std::string page;
    // Lines end in CRLF here but in a bare newline in the tests further down, so both endings must
    // be read alike.
    for (const char* line : c.lines) page += std::string(line) + "\r\n";
    bench.Pages.Bodies[kUrl] = page;
    bench.Run(ExtractSalon, kUrl);

    // All 23 fields start empty, so a rule that fills a field it should not is caught as well as
    // one that fills too little.
    std::vector<std::string> expected(23);
    expected[sfShopCode] = "slnH000234567";
    expected[sfPageUrl] = kUrl;
    for (const auto& [field, value] : c.fields) expected[field] = value;
    // ASSERT ends the test here, since indexing an empty list on the next line would be undefined.
    ASSERT_EQ(bench.Records().size(), 1u);
    EXPECT_EQ(bench.Records()[0], expected);
}

// Category 0 presets only the category name; the others shown preset "－" for home page and cut
// price. A name is cut at 【, so サロンA【駅前店】 gives サロンA. In the last case the cell is read for four
// lines: <td>, the booking text, <br> and キッズスペースあり. カード可 is the fifth and is dropped, and the
// tags add no text.
INSTANTIATE_TEST_SUITE_P(
    Cases, SalonLineRules,
    ::testing::Values(
        LineCase{"PresetsWithoutACategoryList",
                 2,
                 {"<p>まつげサロン</p>"},
                 {{sfHomePage, "－"}, {sfCutPrice, "－"}}},
        LineCase{"HairCategoryPreset", 0, {}, {{sfCategory, "ヘアサロン"}}},
        LineCase{
            "CategoryListEndsAtTheFirstLineThatIsNoItem",
            3,
            {"<ul class=\"cFix\">", "<li>リラク</li>", "<li>ヘッドスパ</li>", "<li>整体</li>",
             "</ul>", "<li>関係ない項目</li>", "<p>end</p>"},
            {{sfCategory, "リラク、ヘッドスパ、整体"}, {sfHomePage, "－"}, {sfCutPrice, "－"}}},
        LineCase{"CategoryListNeedsTheQuotedClassValue",
                 1,
                 {"<ul class=\"cFix list\">", "<li>ネイル</li>", "<p>end</p>"},
                 {{sfHomePage, "－"}, {sfCutPrice, "－"}}},
        LineCase{"FeatureListStopsAtAnExactDlClose",
                 1,
                 {"<p class=\"detailTitle\">サロンA【駅前店】</p>", "<p>サロンエー</p>", "<dl>",
                  "<dd>ネット予約可</dd>", "</dl>", "<dd>読まない</dd>", "<p>1</p>", "<p>2</p>"},
                 {{sfName, "サロンA"},
                  {sfKana, "サロンエー"},
                  {sfConditions, "ネット予約可"},
                  {sfHomePage, "－"},
                  {sfCutPrice, "－"}}},
        LineCase{"HomePageRowWithoutLinkReplacesThePreset",
                 1,
                 {"<h2>サロンデータ</h2>", "<tr>", "<th>お店のホームページ</th>", "<td>なし</td>",
                  "</tr>", "</table>"},
                 {{sfHomePage, ""}, {sfCutPrice, "－"}}},
        LineCase{"ReviewCountBeforeTheTableEndsTheWalk",
                 1,
                 {"<span class=\"rating-count\">（3）</span>", "<h2>サロンデータ</h2>",
                  "<th>駐車場</th>", "<td>あり</td>", "</tr>"},
                 {{sfReviews, "3"}, {sfHomePage, "－"}, {sfCutPrice, "－"}}},
        LineCase{"OtherRowAndCellValuesUpToFourLines",
                 1,
                 {"<h2>サロンデータ</h2>", "<th>その他</th>", "<td>", "当日&amp;翌日予約OK", "<br>",
                  "キッズスペースあり", "カード可", "</td>"},
                 {{sfConditions, "当日&翌日予約OK キッズスペースあり"},
                  {sfHomePage, "－"},
                  {sfCutPrice, "－"}}}),
    [](const ::testing::TestParamInfo<LineCase>& info) { return info.param.name; });

TEST(ExtractSalon, MissingTelephonePageLeavesTheTelephoneEmpty) {
    ExtractBench bench(1);
    // The page has a telephone row but no body is stored for kTelUrl, so that request ends in
    // NoResponse. The cell's own text 表示 must not be taken for a number, and the record is still
    // written.
    bench.Pages.Bodies[kUrl] = "<h2>サロンデータ</h2>\n<th>電話番号</th>\n<td>表示</td>\n</tr>\n";
    bench.Run(ExtractSalon, kUrl);
    ASSERT_EQ(bench.Records().size(), 1u);
    EXPECT_EQ(bench.Records()[0][sfTelephone], "");
    EXPECT_EQ(bench.Pages.Fetched().back(), std::make_pair(kTelUrl, PageKind::Telephone));
    EXPECT_EQ(bench.Results[0].Pages,
              (std::vector<FetchedPage>{{kUrl, PageKind::Detail, PageEnding::Read},
                                        {kTelUrl, PageKind::Telephone, PageEnding::NoResponse}}));
}

TEST(ExtractSalon, StopRequestWhileReadingStillWritesTheRecordWithoutPostalCode) {
    ExtractBench bench(1);
    // The row order drives this test: 住所 is read before the telephone row triggers the stop, 定休日
    // would come after it. Full-width ２－１ is expected back as 2-1.
    bench.Pages.Bodies[kUrl] =
        "<h2>サロンデータ</h2>\n<th>住所</th>\n<td>東京都港区北青山２－１</td>\n</tr>\n"
        "<th>電話番号</th>\n<td>表示</td>\n</tr>\n<th>定休日</th>\n<td>月曜</td>\n</tr>\n";
    bench.Pages.Bodies[kTelUrl] = "<th>電話番号</th>\n<td>03-1111-2222</td>\n";
    // The stop comes while the telephone page is fetched: that search still
    // finishes, then the walk ends before the 定休日 row.
    bench.Pages.OnFetch = [&](const std::string&, PageKind kind) {
        if (kind == PageKind::Telephone) bench.StopRequested = true;
    };
    bench.Run(ExtractSalon, kUrl);

    std::vector<std::string> expected(23);
    expected[sfShopCode] = "slnH000234567";
    expected[sfTelephone] = "03-1111-2222";
    expected[sfAddress] = "東京都港区北青山2-1";
    expected[sfHomePage] = "－";
    expected[sfCutPrice] = "－";
    expected[sfPageUrl] = kUrl;
    EXPECT_EQ(bench.Records(), std::vector<std::vector<std::string>>{expected});
    // The address was read before the stop, yet it must not reach the postal lookup, which is why
    // the postal code stays empty above.
    EXPECT_TRUE(bench.Postal.Addresses.empty());
}

}  // namespace
}  // namespace kel

// The lookup's fallbacks against a small database written by the builder: each
// fallback's answers, the cases where it must refuse, and that a literal answer
// is never replaced.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/text.h"
#include "postal/cipher_database.h"
#include "postal/postal_canonical.h"
#include "postal/postal_lookup.h"
#include "postal_table_builder.h"
#include "support/temp_dir.h"

namespace kel {
namespace {

const char* const kPassword = "fallback-test";

std::vector<PostalArea> Areas() {
    return {
        {"0591301", "北海道", "苫小牧市", "東開町"},
        {"0730006", "北海道", "滝川市", "二の坂町西"},
        {"0920200", "北海道", "網走郡津別町", ""},
        {"0920236", "北海道", "網走郡津別町", "本町"},
        {"0611501", "北海道", "樺戸郡浦臼町", "浦臼第１"},
        {"0611502", "北海道", "樺戸郡浦臼町", "浦臼第２"},
        {"0480401", "北海道", "寿都郡寿都町", "南７線西"},
        // One town under nine codes, and 島ケ原's neighbour with one.
        {"5191701", "三重県", "伊賀市", "島ケ原"},
        {"5191702", "三重県", "伊賀市", "島ケ原"},
        {"5180873", "三重県", "伊賀市", "上野丸之内"},
        // Two towns that fold to one writing.
        {"2530001", "神奈川県", "茅ヶ崎市", "桜ケ丘"},
        {"2530002", "神奈川県", "茅ヶ崎市", "桜が丘"},
        {"2530041", "神奈川県", "茅ヶ崎市", "茅ヶ崎"},
        // 府中市 in two prefectures.
        {"1830023", "東京都", "府中市", "宮町"},
        {"7260004", "広島県", "府中市", "府川町"},
        // 北区 alone names wards of several cities.
        {"1150045", "東京都", "北区", "赤羽"},
        {"5300041", "大阪府", "大阪市北区", "天神橋"},
        {"1140000", "東京都", "北区", "天神橋"},
        // A Kyoto ward: 下丸屋町 twice; 河原町 is a street and here also a town.
        {"6040084", "京都府", "京都市中京区", "下丸屋町"},
        {"6048006", "京都府", "京都市中京区", "下丸屋町"},
        {"6040924", "京都府", "京都市中京区", "一之船入町"},
        {"6040999", "京都府", "京都市中京区", "河原町"},
        {"6050000", "京都府", "京都市東山区", ""},
        {"1500001", "東京都", "渋谷区", "神宮前"},
        {"1500099", "東京都", "渋谷区", "神宮"},
        {"0600042", "北海道", "札幌市中央区", "大通西（１〜１９丁目）"},
        {"0640820", "北海道", "札幌市中央区", "大通西（２０〜２８丁目）"},
        {"0600000", "北海道", "札幌市中央区", "大通"},
    };
}

struct Case {
    const char* address;
    const char* code;  // "" for none
    PostalStep step;
    bool refused = false;
};

class PostalFallbacksTest : public ::testing::Test {
protected:
    void SetUp() override { BuildPostalDatabase(Areas(), kPassword, path_); }

    PostalAnswer Explain(PostalDatabase& db, const std::string& utf8Address) {
        PostalAnswer answer = db.Explain(Trim(ToHalfWidth(Utf8ToShiftJis(utf8Address))));
        answer.Code = ShiftJisToUtf8(answer.Code);
        return answer;
    }

    void ExpectAnswers(PostalDatabase& db, const std::vector<Case>& cases) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.address);
            const PostalAnswer answer = Explain(db, c.address);
            EXPECT_EQ(answer.Code, c.code);
            EXPECT_EQ(answer.Step, c.step);
            EXPECT_EQ(answer.Refused, c.refused);
        }
    }

    TempDir folder_;
    std::string path_ = folder_.File("kel_data.db");
};

TEST_F(PostalFallbacksTest, EachFallbackFindsItsWriting) {
    PostalDatabase db(path_, kPassword);
    using S = PostalStep;
    const std::vector<Case> cases = {
        {"北海道苫小牧市東開町4-34", "〒059-1301", S::Literal},
        {"北海道苫小牧市東開町 4-34", "〒059-1301", S::Spaces},
        {"北海道　苫小牧市　東開町　4-34", "〒059-1301", S::Spaces},
        {"三重県伊賀市上野丸之内1", "〒518-0873", S::Literal},
        {"神奈川県茅ケ崎市茅ケ崎1-2", "〒253-0041", S::Notation},  // ケ for the data's ヶ
        {"神奈川県茅ヶ崎市茅が崎1-2", "〒253-0041", S::Notation},
        {"北海道樺戸郡浦臼町浦臼第二12", "〒061-1502", S::Notation},  // kanji for the data's digit
        {"北海道寿都郡寿都町南七線西5", "〒048-0401", S::Notation},
        {"北海道網走郡津別町字本町1986", "〒092-0236", S::Aza},
        {"滝川市二の坂町西12-5", "〒073-0006", S::Prefecture},
        {"北海道津別町本町3", "〒092-0236", S::Prefecture},  // the district left out
        // Only the town cut at its number finds 浦臼第２ here: read whole, "第二12"
        // is a number no town's "第2" may begin.
        {"浦臼町浦臼第二12", "〒061-1502", S::Prefecture},
        {"津別町字本町字中島1986", "〒092-0236", S::LongestTown},
        {"京都府京都市中京区河原町通二条下る一之船入町537", "〒604-0924", S::KyotoStreet},
        {"京都府京都市中京区河原町通二条下ル東入一之船入町1", "〒604-0924", S::KyotoStreet},
        {"中京区寺町通二条上ル一之船入町1", "〒604-0924", S::KyotoStreet},
        {"東京都渋谷区神宮前ビル5F", "〒150-0001", S::LongestTown},  // not 神宮
        {"東京都渋谷区神宮前五丁目ビル", "〒150-0001", S::Literal},
    };
    ExpectAnswers(db, cases);
}

TEST_F(PostalFallbacksTest, AFallbackRefusesWhatItCannotTellApart) {
    PostalDatabase db(path_, kPassword);
    using S = PostalStep;
    const std::vector<Case> cases = {
        // One town, nine codes: no shorter town may answer instead.
        {"三重県伊賀市島ヶ原123", "", S::Notation, true},
        // 桜ケ丘 and 桜が丘 fold together; each literal writing keeps its own code.
        {"神奈川県茅ヶ崎市桜ヶ丘1", "", S::Notation, true},
        {"神奈川県茅ヶ崎市桜ケ丘1", "〒253-0001", S::Literal},
        {"神奈川県茅ヶ崎市桜が丘1", "〒253-0002", S::Literal},
        // 府中市 without a prefecture, and a bare ward.
        {"府中市宮町1-1", "", S::Prefecture, true},
        {"北区天神橋1-1", "", S::Prefecture, true},
        // The town after the directions is twice in the ward: not the street's 河原町.
        {"京都府京都市中京区河原町通三条上る下丸屋町123", "", S::KyotoStreet, true},
        // A street with no town after it gets no code, not the ward's.
        {"京都府京都市東山区東大路通四条下る12", "", S::None},
        // The data's notes split 大通西 into two codes; 大通 must not answer for it.
        {"北海道札幌市中央区大通西3丁目", "", S::Notation, true},
        // "第1" is no town of "第12".
        {"北海道樺戸郡浦臼町浦臼第十二5", "", S::None},
        {"北海道どこにもない市本町1", "", S::None},
        {"東京都渋谷", "", S::None},  // too short to look up
    };
    ExpectAnswers(db, cases);
}

TEST_F(PostalFallbacksTest, LiteralMatchingAndOldDatabasesAnswerOnlyTheLiteralKey) {
    const std::vector<std::string> fallbackOnly = {
        "北海道苫小牧市東開町 4-34", "滝川市二の坂町西12-5", "津別町字本町字中島1986"};
    PostalDatabase literal(path_, kPassword);
    literal.SetMatching(PostalMatching::Literal);
    for (const std::string& address : fallbackOnly) {
        EXPECT_EQ(Explain(literal, address).Code, "") << address;
    }
    EXPECT_EQ(Explain(literal, "北海道苫小牧市東開町4-34").Code, "〒059-1301");

    // A database built before the fallback tables still answers its literal keys.
    {
        std::string error;
        SqliteConnection db = OpenKeyedDatabase(path_, kPassword, SQLITE_OPEN_READWRITE, error);
        ASSERT_TRUE(db) << error;
        ASSERT_EQ(sqlite3_exec(db.get(), "DROP TABLE T05_POST_TOWN; DROP TABLE T06_POST_CITY",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
    }
    PostalDatabase old(path_, kPassword);
    for (const std::string& address : fallbackOnly) {
        EXPECT_EQ(Explain(old, address).Code, "") << address;
    }
    EXPECT_EQ(Explain(old, "北海道苫小牧市東開町4-34").Code, "〒059-1301");
}

TEST(PostalCanonical, BothSidesMeetInOneWriting) {
    const std::vector<std::pair<std::string, std::string>> numerals = {
        {"四十四地割", "44地割"}, {"南七線西", "南7線西"}, {"十条", "10条"},
        {"二〇号", "20号"},       {"百二十三", "123"},     {"本町", "本町"},
    };
    for (const auto& [text, digits] : numerals) {
        EXPECT_EQ(KanjiNumeralsToDigits(Utf8ToShiftJis(text)), Utf8ToShiftJis(digits)) << text;
    }
    EXPECT_EQ(FoldKanaVariants(Utf8ToShiftJis("ヶケヵカがソ")), Utf8ToShiftJis("ケケケケケソ"));
    EXPECT_EQ(StripNotes(Utf8ToShiftJis("大通西（1〜19丁目）東(注)")), Utf8ToShiftJis("大通西東"));
    EXPECT_EQ(RemoveSpaces(Utf8ToShiftJis("東開町 4\t-　34")), Utf8ToShiftJis("東開町4-34"));

    // The district form only for towns and villages: 郡山市 and 大和郡山市 stay whole.
    auto names = [](const char* prefecture, const char* city) {
        std::vector<std::string> utf8;
        for (const CityName& form : CityNameForms(Utf8ToShiftJis(prefecture), Utf8ToShiftJis(city)))
            utf8.push_back(ShiftJisToUtf8(form.Name) + (form.Written ? "*" : ""));
        return utf8;
    };
    EXPECT_EQ(names("北海道", "網走郡津別町"),
              (std::vector<std::string>{"北海道網走郡津別町*", "網走郡津別町", "津別町",
                                        "北海道津別町"}));
    EXPECT_EQ(names("奈良県", "大和郡山市"),
              (std::vector<std::string>{"奈良県大和郡山市*", "大和郡山市"}));
    EXPECT_EQ(names("北海道", "札幌市北区"),
              (std::vector<std::string>{"北海道札幌市北区*", "札幌市北区", "北区"}));
}

TEST(PostalCanonical, KyotoTownStartsAfterTheLastDirection) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"河原町通三条上る下丸屋町", "下丸屋町"},
        {"四条通烏丸東入ル長刀鉾町", "長刀鉾町"},
        {"室町通六角下る西入ル骨屋町", "骨屋町"},
        {"河原町通下丸屋町", "下丸屋町"},  // a street alone
        {"下丸屋町", "下丸屋町"},
    };
    for (const auto& [rest, town] : cases) {
        const std::string text = FoldKanaVariants(Utf8ToShiftJis(rest));
        EXPECT_EQ(text.substr(KyotoTownStart(text)), FoldKanaVariants(Utf8ToShiftJis(town)))
            << rest;
    }
}

}  // namespace
}  // namespace kel

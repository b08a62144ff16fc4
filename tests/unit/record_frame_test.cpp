#include "extract/record_frame.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/text.h"
#include "extract/extractors.h"
#include "support/extract_fakes.h"

namespace kel {
namespace {

using test::ExtractBench;

TEST(WritePresets, FollowTheExtractorAndCategory) {
    struct Case {
        ExtractorKind kind;
        int category;
        std::vector<std::pair<int, const char*>> fields;
    };
    const Case cases[] = {
        {ExtractorKind::HairSalon, 3, {{sfCategory, "ヘアサロン"}}},
        {ExtractorKind::Salon, 0, {{sfCategory, "ヘアサロン"}}},
        {ExtractorKind::Salon, 4, {{sfHomePage, "－"}, {sfCutPrice, "－"}}},
        {ExtractorKind::Clinic,
         5,
         {{sfConditions, "－"},
          {sfCategory, "美容クリニック"},
          {sfHomePage, "－"},
          {sfCutPrice, "－"},
          {sfStaff, "－"},
          {sfParticulars, "－"}}},
    };
    for (const Case& c : cases) {
        SalonRecord record;
        WritePresets(record, c.kind, c.category);
        std::vector<std::string> expected(SalonFieldCount);
        for (const auto& [field, value] : c.fields) expected[field] = Utf8ToShiftJis(value);
        EXPECT_EQ(record.Values, expected) << static_cast<int>(c.kind) << "/" << c.category;
    }
    // "－" is the full-width hyphen-minus 0x81 0x7C.
    SalonRecord record;
    WritePresets(record, ExtractorKind::Clinic, 5);
    EXPECT_EQ(record[sfStaff], "\x81\x7c");
}

TEST(RecordFrame, WithoutAPageGivesTheUrlFieldsAndPresetsAndNamesThePage) {
    for (const std::string url :
         {"https://127.0.0.1:8443/abc/xyz123/", "https://127.0.0.1:8443/abc/xyz123"}) {
        ExtractBench bench;
        bench.Run(ExtractHairSalon, url);
        std::string expected =
            "\"xyz123\",\"\",\"\",\"\",\"\",\"" + Utf8ToShiftJis("ヘアサロン") + "\"";
        for (int field = 6; field < 22; ++field) expected += ",\"\"";
        expected += ",\"" + url + "\"\r\n";
        EXPECT_EQ(bench.Output(), expected) << url;
        EXPECT_EQ(bench.Results[0].UnreadPages, (std::vector<UnreadPage>{{url, PageKind::Detail}}));
        EXPECT_TRUE(bench.Postal.Addresses.empty());
    }
}

TEST(RecordFrame, UrlWithoutSegmentsLeavesTheShopCodeEmpty) {
    ExtractBench bench;
    bench.Run(ExtractSalon, "///");
    ASSERT_EQ(bench.Records().size(), 1u);
    EXPECT_EQ(bench.Records()[0][sfShopCode], "");
    EXPECT_EQ(bench.Records()[0][sfPageUrl], "///");
}

TEST(RecordFrame, PostalDatabaseFailureReachesTheCaller) {
    ExtractBench bench;
    const std::string url = "https://127.0.0.1:8443/slnH000000001/";
    bench.Pages.Add(url, "<th>住所</th><td>東京都千代田区丸の内１－１</td>");
    bench.Postal.Fail = true;
    EXPECT_THROW(bench.Run(ExtractHairSalon, url), PostalDatabaseError);
}

}  // namespace
}  // namespace kel

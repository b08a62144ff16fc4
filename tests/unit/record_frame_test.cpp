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

// The presets of each extractor and category show in the extractor tests; here
// only their bytes: the dash is the full-width hyphen-minus, CP932 0x81 0x7C.
TEST(RecordFrame, DashPresetIsTheShiftJisFullWidthHyphenMinus) {
    ExtractBench bench(5);
    EXPECT_EQ(bench.Run(ExtractClinic, "https://127.0.0.1:8443/clinic/c0000001/").Record[sfStaff],
              "\x81\x7c");
}

TEST(RecordFrame, WithoutAPageGivesTheUrlFieldsAndPresetsAndNamesThePage) {
    // With or without its trailing slash, the URL must yield the shop code xyz123 and be written
    // out unchanged.
    for (const std::string url :
         {"https://127.0.0.1:8443/abc/xyz123/", "https://127.0.0.1:8443/abc/xyz123"}) {
        ExtractBench bench;
        bench.Run(ExtractHairSalon, url);
        std::string expected =
            "\"xyz123\",\"\",\"\",\"\",\"\",\"" + Utf8ToShiftJis("ヘアサロン") + "\"";
        // Fields 0 to 5 are already in the string, so this adds 16 empty ones and the URL becomes
        // field 22, the last.
        for (int field = 6; field < 22; ++field) expected += ",\"\"";
        expected += ",\"" + url + "\"\r\n";
        EXPECT_EQ(bench.Output(), expected) << url;
        EXPECT_EQ(bench.Results[0].Pages,
                  (std::vector<FetchedPage>{{url, PageKind::Detail, PageEnding::NoResponse}}));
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
    // The page must contain an address, otherwise no postal lookup would take place and nothing
    // could fail.
    bench.Pages.Bodies[url] = "<th>住所</th><td>東京都千代田区丸の内１－１</td>";
    bench.Postal.Fail = true;
    EXPECT_THROW(bench.Run(ExtractHairSalon, url), PostalDatabaseError);
}

}  // namespace
}  // namespace kel

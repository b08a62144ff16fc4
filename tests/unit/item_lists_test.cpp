// The category and area lists of the command line: names as the window shows
// them (a region with or without its "エリア"), indexes from 0, "all", and the
// message that names an unknown item and what may be given instead.
#include "cli/item_lists.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "harvest/run/selection_lists.h"

namespace kel::cli {
namespace {

constexpr std::array<std::string_view, 3> Items = {"ヘアサロン", "ネイルサロン", "関東エリア"};

TEST(ItemLists, NamesIndexesAndAllMarkTheirItems) {
    const std::pair<const char*, std::vector<bool>> cases[] = {
        {"0", {true, false, false}},
        {"2", {false, false, true}},
        {"ネイルサロン", {false, true, false}},
        {"関東エリア", {false, false, true}},
        {"関東", {false, false, true}},
        {"ネイルサロン,0", {true, true, false}},
        {" 1 , 関東 ", {false, true, true}},
        {"1,1,ネイルサロン", {false, true, false}},
        {"all", {true, true, true}},
        {"ALL", {true, true, true}},
        {"0,all", {true, true, true}},
    };
    for (const auto& [list, checked] : cases) {
        SCOPED_TRACE(list);
        const CheckedItems parsed = ParseItemList(list, Items, "エリア");
        EXPECT_EQ(parsed.Error, "");
        EXPECT_EQ(parsed.Checked, checked);
    }
}

TEST(ItemLists, AnUnknownItemIsNamedWithWhatCanBeGiven) {
    const std::string known =
        "」は見つかりません。\n指定できるのは ヘアサロン、ネイルサロン、関東エリア、0 から 2 "
        "の番号、または all です。";
    // The list, and the item named in the message (trimmed as it is read).
    const std::pair<const char*, const char*> cases[] = {
        {"3", "3"},
        {"-1", "-1"},
        {"1x", "1x"},
        {"ネイル", "ネイル"},
        {"ヘアサロンエリア", "ヘアサロンエリア"},
        {"All", "All"},
        {"", ""},
        {"0,,1", ""},
        {"0,", ""},
        {"0, ネイル ,1", "ネイル"},
    };
    for (const auto& [list, item] : cases) {
        SCOPED_TRACE(list);
        const CheckedItems parsed = ParseItemList(list, Items, "美容サロン分類");
        EXPECT_EQ(parsed.Error, "美容サロン分類「" + std::string(item) + known);
        EXPECT_TRUE(parsed.Checked.empty());
    }
}

TEST(ItemLists, TheProgramsListsAreTheWindowsItems) {
    const CheckedItems categories =
        ParseItemList("美容クリニック,0", CategoryNames, "美容サロン分類");
    ASSERT_EQ(categories.Error, "");
    EXPECT_TRUE(categories.Checked.front() && categories.Checked.back());
    EXPECT_EQ(std::count(categories.Checked.begin(), categories.Checked.end(), true), 2);

    const CheckedItems prefectures = ParseItemList("東京都", PrefectureNames, "エリア");
    ASSERT_EQ(prefectures.Error, "");
    EXPECT_TRUE(prefectures.Checked[12]);
    const CheckedItems regions = ParseItemList("九州・沖縄", RegionItemNames, "エリア");
    EXPECT_EQ(regions.Error, "");
    // A prefecture is no region: the regions' list names itself.
    const CheckedItems wrong = ParseItemList("東京都", RegionItemNames, "エリア");
    EXPECT_TRUE(wrong.Error.starts_with("エリア「東京都」は見つかりません。")) << wrong.Error;
}

}  // namespace
}  // namespace kel::cli

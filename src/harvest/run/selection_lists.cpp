/*
 * Holds the selection names as constant UTF-8 tables, builds a mode's area list from them in
 * CP932, and completes the name of an output file.
 */
#include "harvest/run/selection_lists.h"

#include "common/text.h"
#include "platform/ascii_case.h"
#include "platform/native_path.h"

namespace kel {

// The order is part of the meaning: the status line looks names up by RunState::CategoryIndex, so
// index 1 shows as "ネイルサロン". Reordering would mislabel runs.
const std::array<std::string_view, 6> CategoryNames = {
    "ヘアサロン", "ネイルサロン", "まつげサロン", "リラクサロン", "エステサロン", "美容クリニック",
};

const std::array<std::string_view, 47> PrefectureNames = {
    "北海道", "青森県", "岩手県", "宮城県", "秋田県", "山形県",   "福島県", "茨城県",
    "栃木県", "群馬県", "埼玉県", "千葉県", "東京都", "神奈川県", "新潟県", "富山県",
    "石川県", "福井県", "山梨県", "長野県", "岐阜県", "静岡県",   "愛知県", "三重県",
    "滋賀県", "京都府", "大阪府", "兵庫県", "奈良県", "和歌山県", "鳥取県", "島根県",
    "岡山県", "広島県", "山口県", "徳島県", "香川県", "愛媛県",   "高知県", "福岡県",
    "佐賀県", "長崎県", "熊本県", "大分県", "宮崎県", "鹿児島県", "沖縄県",
};

const std::array<std::string_view, 9> RegionItemNames = {
    "北海道エリア", "東北エリア", "関東エリア", "北信越エリア",     "東海エリア",
    "関西エリア",   "中国エリア", "四国エリア", "九州・沖縄エリア",
};

std::vector<std::string> AreaItemsForMode(AreaMode areaMode) {
    std::vector<std::string> items;
    // Generic because the two tables are arrays of different sizes, and so of different types.
    const auto add = [&](const auto& names) {
        for (std::string_view name : names) items.push_back(Utf8ToShiftJis(name));
    };
    if (areaMode == AreaMode::NewListings)
        add(RegionItemNames);
    else
        add(PrefectureNames);
    return items;
}

std::string WithCsvExtension(const std::string& path) {
    // Only the file name is searched for a dot: "v1.2/list" has no extension and becomes
    // "v1.2/list.csv".
    const std::string_view name = std::string_view(path).substr(FolderPartLength(path));
    const std::size_t dot = name.find_last_of('.');
    const std::string_view extension = dot == std::string_view::npos ? "" : name.substr(dot);
    return EqualsIgnoringAsciiCase(extension, ".csv") ? path : path + ".csv";
}

}  // namespace kel

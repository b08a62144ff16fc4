#include "extract/detail_rules.h"

#include <algorithm>

#include "extract/extractors.h"

namespace kel {

void AppendListItem(std::string& list, std::string_view item) {
    if (!list.empty()) list += KEL_SJIS("、");
    list += item;
}

std::string CutShopName(const std::string& cleaned) {
    const std::size_t bracket = FindText(cleaned, KEL_SJIS("【"));
    if (bracket == std::string::npos) return cleaned;
    std::string before = Trim(std::string_view(cleaned).substr(0, bracket));
    return before.empty() ? cleaned : before;
}

int TableRowField(const std::string& label) {
    return label == KEL_SJIS("その他") ? sfConditions : ColumnForLabel(label);
}

bool EndsTableRow(std::string_view trimmed) {
    const std::string_view second = trimmed.substr(std::min<std::size_t>(1, trimmed.size()), 3);
    return second == "/td" || second == "/tr" || StartsWith(trimmed, "<tr");
}

}  // namespace kel

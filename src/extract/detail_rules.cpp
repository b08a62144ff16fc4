/*
 * Stateless text rules for names, labels and table rows, with each Japanese literal taken in the
 * form's encoding so it can match the page text.
 */
#include "extract/detail_rules.h"

#include <algorithm>

#include "extract/extractors.h"

namespace kel {

void AppendListItem(const TextForm& form, std::string& list, std::string_view item) {
    if (!list.empty()) list += KEL_TEXT(form, "、");
    list += item;
}

std::string CutShopName(const TextForm& form, const std::string& cleaned) {
    const std::size_t bracket = form.Find(cleaned, KEL_TEXT(form, "【"));
    if (bracket == std::string::npos) return cleaned;
    std::string before = Trim(std::string_view(cleaned).substr(0, bracket));
    // Blanks alone before the bracket count as no name either, so the result is empty only when
    // `cleaned` is.
    return before.empty() ? cleaned : before;
}

int TableRowField(const TextForm& form, const std::string& label) {
    return label == KEL_TEXT(form, "その他") ? sfConditions
                                             : ColumnForLabel(label, form.Encoding());
}

bool EndsTableRow(std::string_view trimmed) {
    // The min keeps substr from throwing on an empty unit; "</td" yields "/td".
    const std::string_view second = trimmed.substr(std::min<std::size_t>(1, trimmed.size()), 3);
    return second == "/td" || second == "/tr" || StartsWith(trimmed, "<tr");
}

}  // namespace kel

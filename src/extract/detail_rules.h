// Rules the two salon extractors share: the head and marker tests, the "、" list,
// the shop-name cut, the feature list and the reading of a detail-table row.
// The hair salon page is read as tag pieces and other salon pages as lines; each
// extractor hands its units to these rules through a small reader.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "common/text_form.h"
#include "extract/record_frame.h"
#include "extract/salon_record.h"
#include "net/page_stop.h"

namespace kel {

// Appends `item` to a "、"-separated list ("、" only when the list is not empty).
void AppendListItem(const TextForm& form, std::string& list, std::string_view item);

// The shop name without the 【…】 note that follows it; a name that begins with
// "【" is kept whole. `cleaned` is already cleaned and trimmed.
std::string CutShopName(const TextForm& form, const std::string& cleaned);

// The field a detail-table row writes: "その他" is the conditions field, every
// other label goes through ColumnForLabel.
int TableRowField(const TextForm& form, const std::string& label);

// A trimmed unit that closes the cell or the row: its second to fourth bytes are
// "/td" or "/tr", or it opens the next row.
bool EndsTableRow(std::string_view trimmed);

// How an extractor finds the values of a table row, counted from the label's unit.
struct TableRowReading {
    int AddressOffset;          // the unit holding the address
    int LinkFirst, LinkLast;    // units searched for the home-page link
    int ValueFirst, ValueLast;  // units whose texts make the value
    bool QuestionMarkToSpace;   // "?" in a value is tidied (TextForm::TidyQuestionMarks)
};

// Reader interface used by the templates below (unit j counted from 0):
//   int Count() const;                                    number of units
//   std::string Trimmed(int j);                           the unit, trimmed
//   std::string AddressText(int j);                       address before &nbsp; removal
//   std::optional<std::string> LinkText(int j);           the link when unit j holds one
//   std::string CellText(int j, const std::string& trimmed);   value text of unit j
//   std::optional<std::string> FeatureItem(int j, const std::string& trimmed);
//                                                         a feature, or none to pass over
//   void Telephone(SalonRecord& record);                  the telephone row

// Reads the row whose label is `label` (the label's unit is `i`).
template <class Reader>
void ReadTableRow(const TableRowReading& how, Reader& reader, int i, const std::string& label,
                  SalonRecord& record, const PageStop& stop, const TextForm& form) {
    const int field = TableRowField(form, label);
    const int count = reader.Count();
    if (field < 0) return;
    if (field == sfTelephone) {
        reader.Telephone(record);
    } else if (field == sfAddress) {
        // The address is not entity-cleaned: "&amp;" stays, "&nbsp;" goes (in the
        // code page form; UTF-8 decodes every value at the end).
        if (i + how.AddressOffset < count) {
            SetAddress(record, form, reader.AddressText(i + how.AddressOffset),
                       [](const TextForm& f, std::string_view text) {
                           return Trim(f.HalfWidth(f.DropNbsp(text)));
                       });
        }
    } else if (field == sfHomePage) {
        std::string link;
        for (int k = how.LinkFirst; k <= how.LinkLast && !stop && i + k < count - 1; ++k) {
            if (std::optional<std::string> found = reader.LinkText(i + k)) {
                link = std::move(*found);
                break;
            }
        }
        record[sfHomePage] = std::move(link);
    } else {
        std::string collected;
        for (int k = how.ValueFirst; k <= how.ValueLast && !stop && i + k < count - 1; ++k) {
            const std::string unit = reader.Trimmed(i + k);
            if (EndsTableRow(unit)) break;
            const std::string text = reader.CellText(i + k, unit);
            if (!text.empty()) {
                collected += ' ';
                collected += text;
            }
        }
        std::string value = form.Clean(collected);
        if (how.QuestionMarkToSpace) value = form.TidyQuestionMarks(value);
        record[field] = Trim(value);
    }
}

// The feature list after the kana (unit i): up to nine units from i+3 on, until
// `endMark` or a "<div"; returns the collected list, not trimmed.
template <class Reader>
std::string CollectFeatures(Reader& reader, int i, std::string_view endMark, const PageStop& stop,
                            const TextForm& form) {
    std::string collected;
    const int count = reader.Count();
    for (int k = 1; k <= 9 && !stop && i + k < count - 3; ++k) {
        const int j = i + k + 2;
        const std::string unit = reader.Trimmed(j);
        if (unit == endMark || HasMarker(unit, "<div")) break;
        if (std::optional<std::string> item = reader.FeatureItem(j, unit)) {
            AppendListItem(form, collected, *item);
        }
    }
    return collected;
}

}  // namespace kel

// Nail, eyelash, relaxation and esthetic salon detail pages, read line by line:
// each line that gives a value is converted and stripped of its tags on its own.
// The detail table counts only after the "サロンデータ" heading, the telephone
// comes from the salon's "tel/" sub-page, and the review count ends the walk.
#include "extract/detail_rules.h"
#include "extract/extractors.h"
#include "extract/record_frame.h"

namespace kel {

namespace {

// Other salons' tables: the address on the line after the label, the value on
// lines i+1..i+4, "?" kept.
constexpr TableRowReading kSalonRow{1, 1, 4, 1, 4, false};

class SalonPage {
public:
    SalonPage(ExtractContext& context, const std::string& url)
        : context_(context),
          form_(context.Text),
          url_(url),
          lines_(context.Pages.Fetch(url, PageKind::Detail).Lines) {}

    // The reader of the shared table-row and feature-list rules.
    int Count() const { return static_cast<int>(lines_.size()); }
    std::string Trimmed(int j) const { return Trim(lines_[j]); }
    std::string Text(int j) const { return LineText(lines_[j]); }
    std::string AddressText(int j) const { return Text(j); }
    std::optional<std::string> LinkText(int j) const {
        if (!HasMarker(lines_[j], "http")) return std::nullopt;
        return UntrimmedText(lines_[j]);
    }
    std::string CellText(int j, const std::string&) const { return Text(j); }
    // Every line counts, a tag-only one too (it adds an empty item).
    std::optional<std::string> FeatureItem(int j, const std::string&) const { return Text(j); }

    // The "電話番号" row of the telephone sub-page; the detail lines stay in memory.
    // A sub-page read whole without that row (an empty body, a maintenance page)
    // is no telephone page: the salon then waits for a later try.
    void Telephone(SalonRecord& record) const {
        const Page page = context_.Pages.Fetch(url_ + "tel/", PageKind::Telephone);
        const LineList& tel = page.Lines;
        for (std::size_t j = 0; j + 1 < tel.size(); ++j) {
            if (StartsWith(Trim(tel[j]), "<th") &&
                form_.Has(LineText(tel[j]), KEL_TEXT(form_, "電話番号"))) {
                record[sfTelephone] = form_.DropNbsp(LineText(tel[j + 1]));
                return;
            }
        }
        if (page.Read() && context_.Fetched && !context_.Fetched->empty())
            context_.Fetched->back().Ending = PageEnding::NotThePage;
    }

    void Read(SalonRecord& record) {
        bool inTable = false;
        for (int i = 0; i < Count(); ++i) {
            const std::string line = Trimmed(i);
            if (StartsWith(line, "<h2")) {
                if (form_.Has(UntrimmedText(lines_[i]), KEL_TEXT(form_, "サロンデータ")))
                    inTable = true;
            } else if (StartsWith(line, "<p ")) {
                if (HasMarker(line, "detailTitle\"")) {
                    ReadNameKanaAndFeatures(i, record);
                } else if (HasMarker(line, "shopCatchCopy")) {
                    record[sfCatchCopy] = Trim(form_.Clean(UntrimmedText(lines_[i])));
                }
            } else if (StartsWith(line, "<ul") && HasMarker(line, "\"cFix\"")) {
                ReadCategories(i, record);
            } else if (StartsWith(line, "<sp")) {
                if (HasMarker(line, "rating-score")) {
                    record[sfRating] = Text(i);
                } else if (HasMarker(line, "rating-count")) {
                    const std::string count = form_.Remove(
                        form_.Remove(Text(i), KEL_TEXT(form_, "（")), KEL_TEXT(form_, "）"));
                    record[sfReviews] = Trim(count);
                    break;  // the review count ends the walk
                }
            }
            if (inTable && StartsWith(line, "<th")) {
                ReadTableRow(kSalonRow, *this, i, Text(i), record, context_.Stop, form_);
            }
            if (context_.Stop) break;
        }
    }

private:
    // The text of a page line: trimmed, converted, stripped of tags (not trimmed again).
    std::string UntrimmedText(std::string_view line) const {
        return StripTags(form_.FromPage(Trim(line)));
    }
    std::string LineText(std::string_view line) const { return Trim(UntrimmedText(line)); }

    void ReadNameKanaAndFeatures(int i, SalonRecord& record) {
        record[sfName] = CutShopName(form_, Trim(form_.Clean(Text(i))));
        if (i + 1 < Count()) record[sfKana] = Trim(form_.Clean(Text(i + 1)));
        if (i + 2 < Count() && StartsWith(Trimmed(i + 2), "<dl")) {
            const std::string features = CollectFeatures(*this, i, "</dl>", context_.Stop, form_);
            if (!features.empty()) record[sfConditions] = Trim(features);
        }
    }

    // The category list: the "<li" lines after the "cFix" list's opening line.
    void ReadCategories(int i, SalonRecord& record) {
        std::string collected;
        for (int k = 1; k <= 9 && !context_.Stop && i + k < Count() - 1; ++k) {
            if (!StartsWith(Trimmed(i + k), "<li")) break;
            AppendListItem(form_, collected, Text(i + k));
        }
        if (!collected.empty()) record[sfCategory] = collected;
    }

    ExtractContext& context_;
    const TextForm& form_;
    const std::string& url_;
    LineList lines_;
};

}  // namespace

Extraction ExtractSalon(ExtractContext& context, const std::string& url, int categoryIndex) {
    return RunRecordFrame(context, url, categoryIndex, ExtractorKind::Salon,
                          [&](SalonRecord& record, ExtractContext& pages) {
                              SalonPage page(pages, url);
                              page.Read(record);
                          });
}

}  // namespace kel

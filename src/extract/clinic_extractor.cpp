// The clinic detail page, read line by line. A line's first three bytes (after
// trimming) say which rule looks at it; the contact and detail rows are cut out
// of one line of markup by patterns, and the opening hours come from the page's
// structured data, which holds one key per line.
#include <array>

#include "common/pattern.h"
#include "extract/detail_rules.h"
#include "extract/extractors.h"
#include "extract/record_frame.h"

namespace kel {

namespace {

// Day names of the structured data and their marks, in day-index order.
struct Day {
    const char* Name;
    const char* Mark;  // UTF-8
};
// A row's position is the day index: it selects the slot in hours_ and the mark in AssembleHours,
// and sets the order of the days in the output. The size 8 is repeated in both arrays.
constexpr std::array<Day, 8> kDays = {{
    {"Monday", "月"},
    {"Tuesday", "火"},
    {"Wednesday", "水"},
    {"Thursday", "木"},
    {"Friday", "金"},
    {"Saturday", "土"},
    {"Sunday", "日"},
    {"PublicHolidays", "祝"},
}};

// Has to run before StripTags, which would delete the breaks and join the texts on either side of
// them.
std::string BreakCleanup(const TextForm& form, std::string_view text) {
    return form.Replace(form.Replace(text, "<br />", " "), "<br>", " ");
}

// Drops one "、" at the very end of `text`.
std::string DropFinalComma(const TextForm& form, std::string text) {
    // The length test comes first because the subtraction would wrap around on a shorter text. The
    // search goes through form.Find rather than a byte comparison: in CP932 "、" is 0x81 0x41,
    // which can also appear as the second byte of one character followed by "A".
    const std::string_view comma = KEL_TEXT(form, "、");
    if (text.size() >= comma.size() &&
        form.Find(text, comma, text.size() - comma.size()) == text.size() - comma.size()) {
        text.resize(text.size() - comma.size());
    }
    return text;
}

// What follows the first ":" of a converted line, without quotes and commas,
// trimmed; nothing when the line has no colon.
std::optional<std::string> ValueAfterColon(const TextForm& form, const std::string& converted) {
    // Only the first colon splits, so times survive: the line "opens": "10:00", gives 10:00.
    // Commas inside the value go too, which makes 1,234 into 1234.
    const std::size_t colon = converted.find(':');
    if (colon == std::string::npos) return std::nullopt;
    return Trim(form.Remove(form.Remove(converted.substr(colon + 1), "\""), ","));
}

// One row of the contact and detail markup: its pattern, how its whole match
// becomes the value, and the field it fills (or extends).
enum class Cleanup { Plain, Address, Labelled, WithBreaks, Cards, Equipment };
struct DetailRow {
    const char* Pattern;
    const char* Label;  // UTF-8 row label removed from the value
    Cleanup How;
    int Field;
    bool Appends;  // added to the field after one space instead of replacing it
};
// The rows are applied in this order. "アクセス" has to come before "道案内", since the first replaces
// sfAccess and the second extends it. Each labelled pattern begins at its label, so the match
// contains the label and RowValue has to take it out again.
constexpr std::array<DetailRow, 8> kDetailRows = {{
    {R"(<p class="contact-modal__phone-number">(.*?)</p></div></div>)", "", Cleanup::Plain,
     sfTelephone, false},
    {R"(<p class="c-paragraph">住所</p></th><td class="table__cell"><p class="c-paragraph">(.*?)</p></td></tr>)",
     "住所", Cleanup::Address, sfAddress, false},
    {R"(<p class="c-paragraph">アクセス</p></th><td class="table__cell"><p class="c-paragraph">(.*?)</p></td></tr>)",
     "アクセス", Cleanup::Labelled, sfAccess, false},
    {R"(<p class="c-paragraph">道案内</p></th><td class="table__cell"><p class="c-paragraph">(.*?)</p></td></tr>)",
     "道案内", Cleanup::WithBreaks, sfAccess, true},
    {R"(<p class="c-paragraph">クレジットカード</p></th><td class="table__cell">(.*?)</td></tr>)",
     "クレジットカード", Cleanup::Cards, sfPayment, false},
    {R"(<p class="c-paragraph">設備数</p></th><td class="table__cell">(.*?)</table></td></tr>)",
     "設備数", Cleanup::Equipment, sfSeats, false},
    {R"(<p class="c-paragraph">駐車場</p></th><td class="table__cell"><p class="c-paragraph">(.*?)</p></td></tr>)",
     "駐車場", Cleanup::WithBreaks, sfParking, false},
    {R"(<p class="c-paragraph">責任者情報</p></th><td class="table__cell"><p class="c-paragraph">(.*?)</p></td></tr>)",
     "責任者情報", Cleanup::WithBreaks, sfRemarks, false},
}};

struct CompiledRow {
    Pattern Compiled;
    TextFormLiteral Label;
};

// Compiled on first use and kept for the whole process. The entries must stay parallel to
// kDetailRows, because ReadDetailRows uses one index for both; the UTF-8 labels are views of that
// table's literals.
const std::vector<CompiledRow>& CompiledRows() {
    static const std::vector<CompiledRow> rows = [] {
        std::vector<CompiledRow> compiled;
        for (const DetailRow& row : kDetailRows) {
            compiled.push_back({Pattern(row.Pattern), {Utf8ToShiftJis(row.Label), row.Label}});
        }
        return compiled;
    }();
    return rows;
}

// The value of a row from the whole matched text. List items and table cells
// become separators before the tags are stripped, so their texts stay apart.
std::string RowValue(const TextForm& form, Cleanup how, std::string matched,
                     std::string_view label) {
    switch (how) {
        case Cleanup::Plain:
            return Trim(StripTags(matched));
        case Cleanup::Address:
            // HalfWidth comes before the outer Trim: a full-width space at either end is kept by
            // Trim, but not the ASCII space it turns into.
            return Trim(form.HalfWidth(form.Remove(Trim(StripTags(matched)), label)));
        case Cleanup::Labelled:
            return Trim(form.Remove(Trim(StripTags(matched)), label));
        case Cleanup::WithBreaks:
            return Trim(form.Remove(Trim(StripTags(BreakCleanup(form, matched))), label));
        case Cleanup::Cards:
            // Each item ends in a separator: items VISA and JCB give "VISA、JCB、" once the tags are
            // gone, and DropFinalComma takes the last one off.
            matched = form.Replace(matched, "</li>", KEL_TEXT(form, "、"));
            return Trim(DropFinalComma(form, form.Remove(Trim(StripTags(matched)), label)));
        case Cleanup::Equipment:
            // The closing markup goes first, because its "</td>" would add a second "、" at the end
            // and DropFinalComma removes just one. Cells "ベッド", "3", "チェア", "2" then become "ベッド
            // 3、チェア 2".
            matched = form.Remove(form.Remove(matched, "</p></th>"), "</table></td></tr>");
            matched =
                form.Replace(form.Replace(matched, "</th>", " "), "</td>", KEL_TEXT(form, "、"));
            return Trim(DropFinalComma(form, form.Remove(Trim(StripTags(matched)), label)));
    }
    return {};
}

// Reads one page into one record. Most rules write their field at once, but opening hours collect
// in hours_ until the lines are through. That array is not cleared, so Read is meant to run once
// per object; a second call would add the same hours again.
class ClinicPage {
public:
    ClinicPage(ExtractContext& context, LineList lines)
        : context_(context), form_(context.Text), lines_(std::move(lines)) {}

    void Read(SalonRecord& record) {
        const int count = static_cast<int>(lines_.size());
        for (int i = 0; i < count; ++i) {
            ApplyRule(i, record);
            if (context_.Stop) break;
        }
        // Has to follow the loop: an empty slot in hours_ can be taken for a closing day only when
        // no further entry will be read.
        AssembleHours(record);
    }

private:
    // Trims the raw line before converting it, and is called only for lines a rule wants. The
    // index is not checked here.
    std::string Converted(int j) const { return form_.FromPage(Trim(lines_[j])); }

    void ApplyRule(int i, SalonRecord& record) {
        const std::string trimmed = Trim(lines_[i]);
        // A view into trimmed, which therefore has to be a named local. On a line shorter than
        // three bytes substr returns what there is, and no rule matches.
        const std::string_view key = std::string_view(trimmed).substr(0, 3);
        if (key == "<he") {
            ReadName(Converted(i), record);
        } else if (key == "dat" || key == "src") {
            if (HasMarker(trimmed, "__clinic-kana")) {
                ReadKana(Converted(i), record);
            } else if (HasMarker(trimmed, "__catchphrase")) {
                ReadCatchCopy(Converted(i), record);
            }
        } else if (key == "onc") {
            ReadDetailRows(Converted(i), record);
        } else if (key == "\"da") {
            // The entry needs the line before and the line after it, so the first and last lines
            // are skipped. Other keys that begin with "da" also get here; ReadHoursEntry drops
            // them when their value is no day name.
            if (i > 0 && i + 1 < static_cast<int>(lines_.size())) ReadHoursEntry(i);
        } else if (key == "\"ra") {
            if (HasMarker(trimmed, "ratingValue")) {
                // A line without a colon leaves the field alone; if several lines match, the last
                // one wins.
                if (auto value = ValueAfterColon(form_, Converted(i))) record[sfRating] = *value;
            }
        } else if (key == "\"re") {
            if (HasMarker(trimmed, "reviewCount")) {
                if (auto value = ValueAfterColon(form_, Converted(i))) record[sfReviews] = *value;
            }
        }
    }

    void ReadName(const std::string& line, SalonRecord& record) const {
        // A plain byte search is enough in both forms, since "<" is never the second byte of a
        // CP932 character nor part of a multi-byte UTF-8 one.
        const std::size_t end = line.find("</h1>");
        if (end == std::string::npos) return;
        // Trimmed again after Clean, which can turn a full-width space at the edge into an ASCII
        // one.
        record[sfName] = Trim(form_.Clean(Trim(StripTags(line.substr(0, end)))));
    }

    void ReadKana(const std::string& line, SalonRecord& record) const {
        const std::size_t start = line.find("<dd ");
        if (start == std::string::npos) return;
        // Searched from the "<dd " on, so that the end of an earlier element is not taken. The cut
        // keeps the whole opening tag for StripTags to remove.
        const std::size_t end = line.find("</dd>", start);
        if (end == std::string::npos) return;
        record[sfKana] = Trim(form_.Clean(Trim(StripTags(line.substr(start, end - start)))));
    }

    void ReadCatchCopy(const std::string& line, SalonRecord& record) const {
        static const Pattern catchCopy(
            R"(<p class="clinic-overview__catchphrase">(.*?)</p></div></div>)");
        // Without a match the field keeps what it had.
        if (auto matched = catchCopy.FindFirst(line, form_.Encoding())) {
            record[sfCatchCopy] = Trim(StripTags(BreakCleanup(form_, *matched)));
        }
    }

    void ReadDetailRows(const std::string& line, SalonRecord& record) const {
        const std::vector<CompiledRow>& rows = CompiledRows();
        // Every row is tried on the line, because a single line of markup can hold several of
        // them.
        for (std::size_t r = 0; r < rows.size(); ++r) {
            std::optional<std::string> matched = rows[r].Compiled.FindFirst(line, form_.Encoding());
            if (!matched) continue;
            const Cleanup how = kDetailRows[r].How;
            const TextFormLiteral& label = rows[r].Label;
            if (how == Cleanup::Address) {
                // The callback picks the label by the form it is given, not by form_, so that
                // label and text agree in encoding whichever form SetAddress asks for.
                SetAddress(record, form_, *matched,
                           [&](const TextForm& form, std::string_view text) {
                               return RowValue(form, how, std::string(text), label.In(form));
                           });
                continue;
            }
            std::string value = RowValue(form_, how, std::move(*matched), label.In(form_));
            std::string& field = record[kDetailRows[r].Field];
            // The space is added only between two texts: "徒歩5分" and "北口" give "徒歩5分 北口", while
            // directions without an access text stand alone.
            if (kDetailRows[r].Appends && !field.empty()) {
                field += ' ';
                field += value;
            } else {
                field = std::move(value);
            }
        }
    }

    // One opening-hours entry: the day on line i, opening on i+1, closing on i-1.
    void ReadHoursEntry(int i) {
        const std::optional<std::string> dayName = ValueAfterColon(form_, Converted(i));
        if (!dayName) return;
        const int day = DayIndex(*dayName);
        if (day < 0) return;
        // Closing 19:00, Monday and opening 10:00 on three successive lines give "10:00～19:00" for
        // slot 0. If the opening is missing, the closing time stands without "～"; if the closing
        // line has no colon, the opening time stands alone.
        std::string span = ValueAfterColon(form_, Converted(i + 1)).value_or("");
        if (const std::optional<std::string> closes = ValueAfterColon(form_, Converted(i - 1))) {
            if (!span.empty()) span += KEL_TEXT(form_, "～");
            span += *closes;
        }
        // A day may have several entries, each adding its span to the slot. An entry with no times
        // adds nothing, so the day can still count as closed.
        if (!span.empty()) AppendListItem(form_, hours_[day], span);
    }

    // Opening hours per day; a day without hours is a closing day.
    void AssembleHours(SalonRecord& record) const {
        static const std::array<TextFormLiteral, 8> marks = [] {
            std::array<TextFormLiteral, 8> converted;
            for (std::size_t d = 0; d < kDays.size(); ++d)
                converted[d] = {Utf8ToShiftJis(kDays[d].Mark), kDays[d].Mark};
            return converted;
        }();
        std::string hours;
        for (std::size_t d = 0; d < kDays.size(); ++d) {
            const std::string_view mark = marks[d].In(form_);
            // Public holidays are treated like a weekday: without an entry of their own, "祝" joins
            // the closing days.
            if (hours_[d].empty()) {
                AppendListItem(form_, record[sfClosingDays], mark);
            } else {
                // The mark goes in as a new list item and its times are then added to that item,
                // as in "月 : 10:00～19:00".
                AppendListItem(form_, hours, mark);
                hours += " : ";
                hours += hours_[d];
            }
        }
        record[sfHours] = Trim(hours);
        // Reached with an empty field when all eight slots have hours. A page without any hours
        // lists all eight marks instead.
        if (record[sfClosingDays].empty()) record[sfClosingDays] = KEL_TEXT(form_, "不定休");
    }

    ExtractContext& context_;
    // Refers to the context's own TextForm, so the context must outlive this object.
    const TextForm& form_;
    LineList lines_;
    std::array<std::string, 8> hours_;
};

}  // namespace

Extraction ExtractClinic(ExtractContext& context, const std::string& url, int categoryIndex) {
    return RunRecordFrame(context, url, categoryIndex, ExtractorKind::Clinic,
                          [&](SalonRecord& record, ExtractContext& pages) {
                              // Fetches through the context that RunRecordFrame hands in, not the
                              // outer one, and does so inside the callback, so the frame decides
                              // when the page is loaded.
                              ClinicPage page(pages,
                                              pages.Pages.Fetch(url, PageKind::Detail).Lines);
                              page.Read(record);
                          });
}

int DayIndex(const std::string& text) {
    for (std::size_t d = 0; d < kDays.size(); ++d) {
        const std::string_view name = kDays[d].Name;
        // Equal length and a match at offset 0 together mean equality without letter case:
        // "monday" gives 0, "Mon" and "Mondays" give -1.
        if (text.size() == name.size() && FindText(text, name) == 0) return static_cast<int>(d);
    }
    return -1;
}

}  // namespace kel

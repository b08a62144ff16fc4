// The hair salon detail page, read as one stream of tag pieces: the page's lines
// are trimmed, converted and joined, then cut at every ">". Each field is found
// by a marker in one piece and taken from a piece at a fixed distance after it.
#include <array>
#include <deque>

#include "extract/detail_rules.h"
#include "extract/extractors.h"
#include "extract/record_frame.h"
#include "platform/line_list.h"

namespace kel {

namespace {

bool IsBlank(char c) { return static_cast<unsigned char>(c) <= 0x20; }

// Hair salon tables: the address two pieces after the label ("<td" between),
// the value in pieces i+2..i+4, "?" tidied.
constexpr TableRowReading kHairRow{3, 2, 9, 2, 4, true};

// How many lines or pieces pass between two looks at the stop request while a
// page is prepared.
constexpr int StopCheckInterval = 4096;

// The page's tag pieces, cut as the walk reaches them. The rules look only a
// few pieces ahead of the walk and never behind it, so only those are held:
// a page of nothing but ">" costs no more than its text.
class PieceWindow {
public:
    // A stop request ends the count early: the walk stops at once then anyway.
    PieceWindow(std::string text, const PageStop& stop)
        : text_(std::move(text)), cutter_(text_, '>', '"') {
        DelimitedCutter counter(text_, '>', '"');
        while (counter.Next(nullptr))
            if (++count_ % StopCheckInterval == 0 && stop) break;
    }
    PieceWindow(const PieceWindow&) = delete;
    PieceWindow& operator=(const PieceWindow&) = delete;

    int Count() const { return count_; }

    // Piece j, trimmed (every rule looks at trimmed pieces only). j is never
    // below the last Release.
    const std::string& operator[](int j) {
        while (first_ + static_cast<int>(held_.size()) <= j) {
            std::string& piece = held_.emplace_back();
            cutter_.Next(&piece);
            if (!piece.empty() && (IsBlank(piece.front()) || IsBlank(piece.back())))
                piece = Trim(piece);
        }
        return held_[j - first_];
    }

    // Lets go of the pieces before j.
    void Release(int j) {
        for (; first_ < j; ++first_) {
            if (held_.empty())
                cutter_.Next(nullptr);
            else
                held_.pop_front();
        }
    }

private:
    std::string text_;
    DelimitedCutter cutter_;
    int count_ = 0;
    int first_ = 0;  // the index of held_.front()
    std::deque<std::string> held_;
};

// The page's lines trimmed, converted and joined (as far as a stop request lets).
std::string JoinedText(const LineList& lines, const PageStop& stop, const TextForm& form) {
    std::size_t size = 0;
    for (std::string_view line : lines) size += line.size();
    std::string text;
    text.reserve(size);
    std::size_t n = 0;
    for (std::string_view line : lines) {
        if (++n % StopCheckInterval == 0 && stop) break;
        const std::string_view trimmed = TrimmedView(line);
        if (!trimmed.empty()) text += form.FromPage(trimmed);
    }
    return text;
}

class HairPage {
public:
    HairPage(const LineList& lines, ExtractContext& context)
        : context_(context),
          form_(context.Text),
          pieces_(JoinedText(lines, context.Stop, form_), context.Stop) {}

    // The reader of the shared table-row and feature-list rules.
    int Count() const { return pieces_.Count(); }
    std::string Trimmed(int j) { return pieces_[j]; }
    std::string AddressText(int j) { return form_.Remove(pieces_[j], "</td"); }
    std::optional<std::string> LinkText(int j) {
        if (!StartsWith(pieces_[j], "http")) return std::nullopt;
        return Trim(form_.Remove(pieces_[j], "</a"));
    }
    std::string CellText(int, const std::string& trimmed) const {
        if (StartsWith(trimmed, "<")) return {};
        return Trim(std::string_view(trimmed).substr(0, trimmed.find('<')));
    }
    std::optional<std::string> FeatureItem(int, const std::string& trimmed) const {
        if (StartsWith(trimmed, "<")) return std::nullopt;
        return form_.Remove(trimmed, "</span");
    }
    // A hair salon's telephone row is ignored: the number comes from the JSON block.
    void Telephone(SalonRecord&) const {}

    void Read(SalonRecord& record) {
        const int count = Count();
        for (int i = 0; i < count; ++i) {
            pieces_.Release(i);
            if (!ApplyRule(i, record)) break;
            if (context_.Stop) break;
        }
    }

private:
    bool Has(int j) const { return j < Count(); }

    // Applies the first rule that fits piece i; false when the walk ends.
    bool ApplyRule(int i, SalonRecord& record) {
        const std::string& piece = pieces_[i];
        if (StartsWith(piece, "<p ")) {
            if (HasMarker(piece, "detailTitle\"")) {
                if (Has(i + 2)) {
                    record[sfName] =
                        CutShopName(form_, Trim(form_.Clean(form_.Remove(pieces_[i + 2], "</a"))));
                }
            } else if (HasMarker(piece, "detailTitleKana")) {
                ReadKanaAndFeatures(i, record);
            } else if (HasMarker(piece, "shopCatchCopy") && Has(i + 3)) {
                record[sfCatchCopy] = Trim(form_.Clean(form_.Remove(pieces_[i + 3], "</strong")));
            }
        } else if (StartsWith(piece, "<sp") && Has(i + 1)) {
            if (HasMarker(piece, "rating-score")) {
                record[sfRating] = Trim(form_.Remove(pieces_[i + 1], "</span"));
            } else if (HasMarker(piece, "rating-count")) {
                std::string count = form_.Remove(pieces_[i + 1], "</span");
                count =
                    form_.Remove(form_.Remove(count, KEL_TEXT(form_, "（")), KEL_TEXT(form_, "）"));
                record[sfReviews] = Trim(count);
            }
        } else if (StartsWith(piece, "<th") && Has(i + 1)) {
            ReadTableRow(kHairRow, *this, i, form_.Remove(pieces_[i + 1], "</th"), record,
                         context_.Stop, form_);
        } else if (StartsWith(piece, "{\"@c") && HasMarker(piece, "telephone")) {
            return !ReadTelephone(piece, record);
        }
        return true;
    }

    void ReadKanaAndFeatures(int i, SalonRecord& record) {
        if (!Has(i + 1)) return;
        record[sfKana] = Trim(form_.Clean(form_.Remove(pieces_[i + 1], "</p")));
        if (Has(i + 2) && StartsWith(pieces_[i + 2], "<dl")) {
            const std::string features = CollectFeatures(*this, i, "</dl", context_.Stop, form_);
            if (!features.empty()) record[sfConditions] = Trim(features);
        }
    }

    // The "telephone" member of the embedded JSON block; true when it was read.
    bool ReadTelephone(const std::string& piece, SalonRecord& record) const {
        std::string_view member = std::string_view(piece).substr(piece.find("telephone"));
        const std::size_t comma = member.find(',');
        if (comma == std::string_view::npos) return false;
        std::string number = form_.Remove(member.substr(0, comma), "telephone");
        number = form_.Remove(form_.Remove(number, "\""), ":");
        record[sfTelephone] = Trim(number);
        return true;
    }

    ExtractContext& context_;
    const TextForm& form_;
    PieceWindow pieces_;
};

}  // namespace

Extraction ExtractHairSalon(ExtractContext& context, const std::string& url, int categoryIndex) {
    return RunRecordFrame(context, url, categoryIndex, ExtractorKind::HairSalon,
                          [&](SalonRecord& record, ExtractContext& pages) {
                              HairPage page(pages.Pages.Fetch(url, PageKind::Detail).Lines, pages);
                              page.Read(record);
                          });
}

int ColumnForLabel(const std::string& label, TextEncoding encoding) {
    // Position 0 gives the telephone field; every later position p gives p + 7.
    static constexpr std::array<const char*, 13> kLabels = {
        "電話番号",
        "住所",
        "アクセス・道案内",
        "営業時間",
        "定休日",
        "支払い方法",
        "お店のホームページ",
        "カット価格",
        "席数",
        "スタッフ数",
        "駐車場",
        "こだわり条件",
        "備考",
    };
    static const std::array<TextFormLiteral, 13> labels = [] {
        std::array<TextFormLiteral, 13> converted;
        for (std::size_t p = 0; p < kLabels.size(); ++p)
            converted[p] = {Utf8ToShiftJis(kLabels[p]), kLabels[p]};
        return converted;
    }();
    const TextForm form(encoding);
    const auto same = [&](std::string_view a, std::string_view b) {
        return a.size() == b.size() && form.Find(a, b) == 0;
    };
    // "設備" is the same row as "席数".
    const std::string_view wanted =
        same(label, KEL_TEXT(form, "設備")) ? labels[8].In(form) : std::string_view(label);
    for (std::size_t p = 0; p < labels.size(); ++p) {
        if (same(wanted, labels[p].In(form))) return p == 0 ? sfTelephone : static_cast<int>(p) + 7;
    }
    return -1;
}

}  // namespace kel

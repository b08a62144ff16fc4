#include "extract/record_frame.h"

#include <array>
#include <vector>

#include "common/text.h"
#include "extract/category.h"

namespace kel {

namespace {

// Which category a preset applies to (only other salons look at the category).
enum class ForCategory { Any, Hair, NotHair };

// One default value, written when the extractor kind matches and the category test passes.
struct Preset {
    ExtractorKind Kind;
    ForCategory Category;
    int Field;
    const char* Value;  // UTF-8
};

// "－" is the full-width hyphen-minus, CP932 0x81 0x7C.
constexpr std::array<Preset, 10> kPresets = {{
    {ExtractorKind::HairSalon, ForCategory::Any, sfCategory, "ヘアサロン"},
    {ExtractorKind::Salon, ForCategory::Hair, sfCategory, "ヘアサロン"},
    {ExtractorKind::Salon, ForCategory::NotHair, sfHomePage, "－"},
    {ExtractorKind::Salon, ForCategory::NotHair, sfCutPrice, "－"},
    {ExtractorKind::Clinic, ForCategory::Any, sfConditions, "－"},
    {ExtractorKind::Clinic, ForCategory::Any, sfCategory, "美容クリニック"},
    {ExtractorKind::Clinic, ForCategory::Any, sfHomePage, "－"},
    {ExtractorKind::Clinic, ForCategory::Any, sfCutPrice, "－"},
    {ExtractorKind::Clinic, ForCategory::Any, sfStaff, "－"},
    {ExtractorKind::Clinic, ForCategory::Any, sfParticulars, "－"},
}};

// The preset values in both forms, converted once.
const std::vector<TextFormLiteral>& PresetValues() {
    static const std::vector<TextFormLiteral> values = [] {
        std::vector<TextFormLiteral> converted;
        for (const Preset& preset : kPresets)
            converted.push_back({Utf8ToShiftJis(preset.Value), preset.Value});
        return converted;
    }();
    return values;
}

// The fields an extractor takes from pages (all but the URL's and the postal code).
bool IsPageField(int field) {
    // Shop code and page URL are taken from the URL, and the postal code is converted on its own
    // after the lookup.
    return field != sfShopCode && field != sfPostalCode && field != sfPageUrl;
}

bool Applies(ForCategory category, int categoryIndex) {
    switch (category) {
        case ForCategory::Any:
            return true;
        case ForCategory::Hair:
            return CategoryAt(categoryIndex) == Category::Hair;
        case ForCategory::NotHair:
            return CategoryAt(categoryIndex) != Category::Hair;
    }
    return false;
}

// Passes fetches on and notes how each one ended.
class NotingPageSource : public PageSource {
public:
    // Holds references only, so the wrapped source and the list must outlive it.
    NotingPageSource(PageSource& pages, std::vector<FetchedPage>& fetched)
        : pages_(pages), fetched_(fetched) {}
    Page Fetch(const std::string& url, PageKind kind) override {
        Page page = pages_.Fetch(url, kind);
        // Noted for failed pages as well; if the inner Fetch throws, no entry is added.
        fetched_.push_back({url, kind, EndingOf(page)});
        return page;
    }

private:
    PageSource& pages_;
    std::vector<FetchedPage>& fetched_;
};

}  // namespace

void WritePresets(SalonRecord& record, ExtractorKind kind, int categoryIndex,
                  const TextForm& form) {
    const std::vector<TextFormLiteral>& values = PresetValues();
    for (std::size_t n = 0; n < kPresets.size(); ++n) {
        if (kPresets[n].Kind == kind && Applies(kPresets[n].Category, categoryIndex)) {
            record[kPresets[n].Field] = values[n].In(form);
        }
    }
}

void SetPageUrl(SalonRecord& record, const std::string& url) {
    record[sfPageUrl] = url;
    std::vector<std::string> segments;
    SplitByDelimiter(url, "/", segments);
    record[sfShopCode] = segments.empty() ? std::string() : segments.back();
}

Extraction RunRecordFrame(ExtractContext& context, const std::string& url, int categoryIndex,
                          ExtractorKind kind,
                          const std::function<void(SalonRecord&, ExtractContext&)>& readPage) {
    Extraction result;
    SalonRecord& record = result.Record;
    const TextForm& form = context.Text;
    SetPageUrl(record, url);
    WritePresets(record, kind, categoryIndex, form);

    NotingPageSource pages(context.Pages, result.Pages);
    ExtractContext noting{context.Stop, pages, context.Postal, form, &result.Pages};
    readPage(record, noting);
    if (form.IsUtf8())
        for (int field = 0; field < SalonFieldCount; ++field)
            if (IsPageField(field)) record[field] = form.Finish(record[field]);

    // A stopped run skips the lookup but still hands back what it has gathered.
    const std::string& address = form.IsUtf8() ? record.PostalAddress : record[sfAddress];
    if (!context.Stop && !address.empty()) {
        const std::string code = context.Postal.LookupPostalCode(address);
        record[sfPostalCode] = form.IsUtf8() ? ShiftJisToUtf8(code) : code;
    }
    result.CutShort = context.Stop.CutShort();
    return result;
}

}  // namespace kel

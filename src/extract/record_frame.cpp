#include "extract/record_frame.h"

#include <array>
#include <vector>

#include "common/text.h"
#include "harvest/output_file.h"

namespace kel {

namespace {

// Which category a preset applies to (only other salons look at the category).
enum class ForCategory { Any, Hair, NotHair };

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

// The preset values in CP932, converted once.
const std::vector<std::string>& PresetValues() {
    static const std::vector<std::string> values = [] {
        std::vector<std::string> converted;
        for (const Preset& preset : kPresets) converted.push_back(Utf8ToShiftJis(preset.Value));
        return converted;
    }();
    return values;
}

bool Applies(ForCategory category, int categoryIndex) {
    switch (category) {
        case ForCategory::Any:
            return true;
        case ForCategory::Hair:
            return categoryIndex == 0;
        case ForCategory::NotHair:
            return categoryIndex != 0;
    }
    return false;
}

}  // namespace

void WritePresets(SalonRecord& record, ExtractorKind kind, int categoryIndex) {
    const std::vector<std::string>& values = PresetValues();
    for (std::size_t n = 0; n < kPresets.size(); ++n) {
        if (kPresets[n].Kind == kind && Applies(kPresets[n].Category, categoryIndex)) {
            record[kPresets[n].Field] = values[n];
        }
    }
}

void RunRecordFrame(ExtractContext& context, const std::string& url, ExtractorKind kind,
                    const std::function<void(SalonRecord&)>& readPage) {
    SalonRecord record;
    record[sfPageUrl] = url;
    std::vector<std::string> segments;
    SplitByDelimiter(url, "/", segments);
    if (!segments.empty()) record[sfShopCode] = segments.back();
    WritePresets(record, kind, context.State.CategoryIndex);

    readPage(record);

    // A stopped run skips the lookup but still writes what it has gathered.
    if (!context.Terminated && !record[sfAddress].empty()) {
        record[sfPostalCode] = context.Postal.LookupPostalCode(record[sfAddress]);
    }
    if (!context.State.OutputFile.WriteLine(BuildCsvLine(record.Values))) {
        throw OutputFileError(
            "出力ファイルに書き込めませんでした。ディスクの空き容量と保存先を確認してください。");
    }
    context.HarvestResult = 1;
}

}  // namespace kel

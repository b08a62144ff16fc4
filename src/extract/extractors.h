// The three detail-page extractors. Each fetches one detail page (and its
// sub-pages) through the context's page source and returns the salon's record.
#pragma once

#include <string>

#include "extract/extract_context.h"
#include "extract/record_frame.h"

namespace kel {

// `categoryIndex` is the category being harvested (it decides presets).
Extraction ExtractHairSalon(ExtractContext& context, const std::string& url, int categoryIndex);
Extraction ExtractSalon(ExtractContext& context, const std::string& url, int categoryIndex);
Extraction ExtractClinic(ExtractContext& context, const std::string& url, int categoryIndex);
using Extractor = Extraction (*)(ExtractContext&, const std::string&, int);

// Row label (CP932 unless told) -> SalonRecord field index, or -1.
int ColumnForLabel(const std::string& label, TextEncoding encoding = TextEncoding::ShiftJis);

// Day name of the structured data -> 0..7 (Monday..PublicHolidays), or -1.
int DayIndex(const std::string& text);

}  // namespace kel

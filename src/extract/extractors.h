// The three detail-page extractors. Each fetches one detail page through the
// context's page source and appends exactly one record line to the output file.
#pragma once

#include <string>

#include "extract/extract_context.h"

namespace kel {

void ExtractHairSalon(ExtractContext& context, const std::string& url);
void ExtractSalon(ExtractContext& context, const std::string& url);
void ExtractClinic(ExtractContext& context, const std::string& url);

// Row label (CP932) -> SalonRecord field index, or -1.
int ColumnForLabel(const std::string& label);

// Day name of the structured data -> 0..7 (Monday..PublicHolidays), or -1.
int DayIndex(const std::string& text);

}  // namespace kel

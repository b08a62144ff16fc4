// The frame every detail extractor runs in: a fresh record with its URL-derived
// fields and presets, the extractor's own page reading, the postal code, one
// record line in the output file, and the result flag.
#pragma once

#include <functional>
#include <string>

#include "extract/extract_context.h"
#include "extract/salon_record.h"

namespace kel {

enum class ExtractorKind { HairSalon, Salon, Clinic };

// Writes the presets of `kind` (which for other salons depend on the category).
void WritePresets(SalonRecord& record, ExtractorKind kind, int categoryIndex);

// Runs the frame around `readPage`, which fetches the page and fills the record.
// Throws OutputFileError when the line cannot be written; PostalDatabaseError
// from the lookup passes through.
void RunRecordFrame(ExtractContext& context, const std::string& url, ExtractorKind kind,
                    const std::function<void(SalonRecord&)>& readPage);

}  // namespace kel

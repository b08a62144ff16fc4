// The frame every detail extractor runs in: a fresh record with its URL-derived
// fields and presets, the extractor's own page reading and the postal code. The
// record goes back to the caller, which decides what is written.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "extract/extract_context.h"
#include "extract/salon_record.h"

namespace kel {

enum class ExtractorKind { HairSalon, Salon, Clinic };

// Writes the presets of `kind` (which for other salons depend on the category).
void WritePresets(SalonRecord& record, ExtractorKind kind, int categoryIndex);

// A page of the salon that got no response.
struct UnreadPage {
    std::string Url;
    PageKind Kind;
    bool operator==(const UnreadPage&) const = default;
};

// What an extractor gives back for one detail URL: the record as far as its pages
// could be read, and the pages that could not be read (none when all were).
struct Extraction {
    SalonRecord Record;
    std::vector<UnreadPage> UnreadPages;
    bool CutShort = false;  // the stop request ended the reading before the record was whole
};

// Runs the frame around `readPage`, which fetches its pages through the context
// it is given and fills the record. PostalDatabaseError from the lookup passes
// through.
Extraction RunRecordFrame(ExtractContext& context, const std::string& url, int categoryIndex,
                          ExtractorKind kind,
                          const std::function<void(SalonRecord&, ExtractContext&)>& readPage);

}  // namespace kel

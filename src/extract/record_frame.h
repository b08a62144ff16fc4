// The frame every detail extractor runs in: a fresh record with its URL-derived
// fields and presets, the extractor's own page reading and the postal code. The
// record goes back to the caller, which decides what is written.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "extract/extract_context.h"
#include "extract/extraction.h"
#include "extract/salon_record.h"

namespace kel {

enum class ExtractorKind { HairSalon, Salon, Clinic };

// Writes the presets of `kind` (which for other salons depend on the category).
void WritePresets(SalonRecord& record, ExtractorKind kind, int categoryIndex,
                  const TextForm& form = {});

// Sets the address from its text on the page by `rule` (form, text) -> value.
// In UTF-8 the same rule also runs on the code page form of the text, for the
// postal lookup: both forms then look up the key that the default makes.
template <class Rule>
void SetAddress(SalonRecord& record, const TextForm& form, std::string_view pageText,
                const Rule& rule) {
    record[sfAddress] = rule(form, pageText);
    if (form.IsUtf8()) record.PostalAddress = rule(TextForm(), Utf8ToShiftJis(pageText));
}

// Sets the record's URL and the shop code it ends with.
void SetPageUrl(SalonRecord& record, const std::string& url);

// Runs the frame around `readPage`, which fetches its pages through the context
// it is given and fills the record. PostalDatabaseError from the lookup passes
// through.
Extraction RunRecordFrame(ExtractContext& context, const std::string& url, int categoryIndex,
                          ExtractorKind kind,
                          const std::function<void(SalonRecord&, ExtractContext&)>& readPage);

}  // namespace kel

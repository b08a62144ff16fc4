// What an extractor gives back for one detail URL: the record as far as its
// pages could be read, how each page it fetched ended, and the one rule that
// decides from these whether the record is written.
#pragma once

#include <string>
#include <vector>

#include "extract/salon_record.h"
#include "net/page_outcome.h"
#include "net/page_source.h"

namespace kel {

// A page of the salon that was fetched, and how its fetch ended.
struct FetchedPage {
    std::string Url;
    PageKind Kind;
    PageEnding Ending;
    bool operator==(const FetchedPage&) const = default;
};

struct Extraction {
    SalonRecord Record;
    std::vector<FetchedPage> Pages;  // every page fetched for the record, in order
    bool CutShort = false;  // the stop request ended the reading before the record was whole
};

// Whether `page` ending as it did costs its salon the record: a detail page
// not read, or a telephone sub-page that may still come on a later try (a
// telephone sub-page with a lasting error leaves the telephone empty).
bool LosesRecord(const FetchedPage& page);

// What becomes of an extraction's record.
enum class RecordFate {
    Written,
    PageLost,  // a page the record needs could not be read
    CutShort,  // the stop request cut the reading short
    NoSalon,   // a detail page read whole without a salon name: no salon's page
};

// The one rule: a lost page outranks a reading cut short, which outranks a
// missing name.
RecordFate FateOf(const Extraction& extraction);

// The first page that cost the record by failing (a page the stop request
// ended is no failure), or nullptr when none did.
const FetchedPage* FailedPageOf(const Extraction& extraction);

}  // namespace kel

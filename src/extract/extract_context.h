// What an extractor needs from its surroundings: the stop flag, where pages come
// from, the postal lookup and the form its text takes (the file's encoding). A run builds it from
// its worker; tests and the saved-page mode build their own.
#pragma once

#include <vector>

#include "common/text_form.h"
#include "extract/extraction.h"
#include "net/page_source.h"
#include "net/page_stop.h"
#include "postal/postal_lookup.h"

namespace kel {

struct ExtractContext {
    const PageStop& Stop;
    PageSource& Pages;
    PostalLookup& Postal;
    TextForm Text{};
    // The pages fetched for the record so far, as the record frame notes them:
    // an extractor marks one it finds is not the page it should be.
    std::vector<FetchedPage>* Fetched = nullptr;
};

}  // namespace kel

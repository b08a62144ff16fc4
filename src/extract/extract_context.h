// What an extractor needs from its surroundings: the stop flag, where pages come
// from, the postal lookup and the form its text takes (the file's encoding). A run builds it from
// its worker; tests and the saved-page mode build their own.
#pragma once

#include "common/text_form.h"
#include "extract/page_source.h"
#include "extract/page_stop.h"
#include "extract/postal_lookup.h"

namespace kel {

struct ExtractContext {
    const PageStop& Terminated;
    PageSource& Pages;
    PostalLookup& Postal;
    TextForm Text{};
};

}  // namespace kel

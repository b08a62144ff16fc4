// What an extractor needs from its surroundings: the stop flag, where pages come
// from and the postal lookup. A run builds it from its worker; tests and the
// saved-page mode build their own.
#pragma once

#include <atomic>

#include "extract/page_source.h"
#include "extract/postal_lookup.h"

namespace kel {

struct ExtractContext {
    const std::atomic<bool>& Terminated;
    PageSource& Pages;
    PostalLookup& Postal;
};

}  // namespace kel

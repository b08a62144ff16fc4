// What an extractor needs from the running worker: the stop flag, the run
// values, where pages come from, the postal lookup and the result flag.
// A run builds it from TMyThread; tests and the saved-page mode build their own.
#pragma once

#include <atomic>

#include "extract/page_source.h"
#include "extract/postal_lookup.h"
#include "harvest/run_state.h"

namespace kel {

struct ExtractContext {
    const std::atomic<bool>& Terminated;
    RunState& State;  // CategoryIndex, OutputFile
    PageSource& Pages;
    PostalLookup& Postal;
    std::atomic<int>& HarvestResult;  // set to 1 after each record line
};

}  // namespace kel

// What a harvester works with while it walks one pair of the selection: the
// values the run shares with its front end, the run's pages and extractors,
// the stop request, and the ledger where it notes what became of each salon
// and page. The worker makes one for its run; the harvesters see nothing else
// of it.
#pragma once

#include <atomic>
#include <functional>

#include "common/config.h"
#include "extract/extract_context.h"
#include "harvest/pages/run_pages.h"
#include "harvest/run/front_end.h"
#include "harvest/run/run_ledger.h"
#include "harvest/run/run_state.h"
#include "harvest/run_progress.h"

namespace kel {

struct PairContext {
    RunState& State;  // CategoryIndex and AreaIndex name the pair
    const Selection& RunSelection;
    const Config& Sites;
    RunPageSource& Pages;
    ExtractContext& Extractor;
    RunProgress& Progress;
    RunLedger& Ledger;
    const std::atomic<bool>& Stop;
    // Runs one of the front end's progress routines on the main thread, with
    // the whole run's progress in State brought up to date first.
    std::function<void(void (FrontEnd::*)())> RunOnMainThread;
    // The point the pair is carried on from during the second try (nullptr otherwise).
    const RetryPoint* CarriedOn = nullptr;

    bool StopRequested() const { return Stop.load(); }
};

}  // namespace kel

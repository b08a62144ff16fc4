// How a run ended, as its worker hands it to the front end with the end call.
#pragma once

#include <string>

#include "harvest/run/run_counts.h"
#include "harvest/run/run_outcome.h"

namespace kel {

struct RunResult {
    RunError Error = RunError::None;
    std::string ErrorText;  // plain Japanese (UTF-8) detail of Error
    HarvestState Found = HarvestState::NothingYet;
    RunCounts Counts;  // what the run did, the pages its failure report lists included
};

}  // namespace kel

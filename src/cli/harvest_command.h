// kelmora-cli -c LIST -a LIST [-m all|new] -o FILE: one harvest run.
#pragma once

#include "cli/cli_options.h"
#include "common/paths.h"
#include "harvest/run_outcome.h"

namespace kel::cli {

ExitCode RunHarvestCommand(const Options& options, const ProgramPaths& paths);

}  // namespace kel::cli

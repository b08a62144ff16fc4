// kelmora-cli -c LIST -a LIST [-m all|new] -o FILE: one harvest run.
#pragma once

#include "cli/cli_options.h"
#include "cli/cli_streams.h"
#include "common/paths.h"
#include "harvest/run/run_outcome.h"

namespace kel::cli {

ExitCode RunHarvestCommand(const Options& options, const ProgramPaths& paths, CliStreams streams);

}  // namespace kel::cli

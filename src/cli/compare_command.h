// kelmora-cli --compare EARLIER NEWER -o CHANGES: the changes between two lists.
#pragma once

#include "cli/cli_options.h"
#include "cli/cli_streams.h"
#include "harvest/run/run_outcome.h"

namespace kel::cli {

ExitCode RunCompareCommand(const Options& options, CliStreams streams);

}  // namespace kel::cli

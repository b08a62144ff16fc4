// kelmora-cli --postal ADDRESS...: the postal code the extractors would find;
// --postal-explain also says which step of the lookup found it.
#pragma once

#include "cli/cli_options.h"
#include "cli/cli_streams.h"
#include "common/paths.h"
#include "harvest/run/run_outcome.h"

namespace kel::cli {

ExitCode RunPostalCommand(const Options& options, const ProgramPaths& paths, CliStreams streams);

}  // namespace kel::cli

// kelmora-cli --postal ADDRESS...: the postal code the extractors would find.
#pragma once

#include "cli/cli_options.h"
#include "harvest/run_outcome.h"

namespace kel::cli {

ExitCode RunPostalCommand(const Options& options);

}  // namespace kel::cli

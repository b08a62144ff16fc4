// kelmora-cli --postal ADDRESS...: the postal code the extractors would find.
#pragma once

#include "cli/cli_options.h"
#include "common/paths.h"

namespace kel::cli {

int RunPostalCommand(const Options& options, const ProgramPaths& paths);

}  // namespace kel::cli

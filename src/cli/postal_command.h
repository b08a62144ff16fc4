// kelmora-cli --postal ADDRESS...: the postal code the extractors would find.
#pragma once

#include "cli/cli_options.h"

namespace kel::cli {

int RunPostalCommand(const Options& options);

}  // namespace kel::cli

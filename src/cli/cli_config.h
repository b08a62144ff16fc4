// The configuration files, with the command line's overrides, and the up-front
// check of the postal database.
#pragma once

#include <optional>

#include "cli/cli_options.h"
#include "common/config.h"
#include "common/paths.h"

namespace kel::cli {

// The configuration with --main-site, --clinic-site, --ca-file and --postal-literal applied and
// the postal database checked; nothing (after a message on standard error)
// when something is wrong.
std::optional<Config> LoadCliConfig(const Options& options, const ProgramPaths& paths);

}  // namespace kel::cli

// The configuration files, with the command line's overrides, and the up-front
// check of the postal database.
#pragma once

#include <cstdio>
#include <optional>

#include "cli/cli_options.h"
#include "common/config.h"
#include "common/paths.h"

namespace kel::cli {

// Applies --main-site, --clinic-site, --ca-file and --postal-literal to `config`
// as read from the files, and checks the postal database; false (after a
// message on `err`) when something is wrong.
bool ApplyCliConfig(const Options& options, const ProgramPaths& paths, Config& config,
                    std::FILE* err);

// The configuration files read, then ApplyCliConfig; nothing (after a message
// on `err`) when something is wrong.
std::optional<Config> LoadCliConfig(const Options& options, const ProgramPaths& paths,
                                    std::FILE* err);

}  // namespace kel::cli

// The configuration files, with the command line's overrides, and the postal
// database, opened up front.
#pragma once

#include <cstdio>
#include <memory>
#include <optional>

#include "cli/cli_options.h"
#include "common/config.h"
#include "common/paths.h"
#include "postal/postal_lookup.h"

namespace kel::cli {

// Applies --main-site, --clinic-site, --ca-file and --postal-literal to `config`
// as read from the files; false (after a message on `err`) when something is
// wrong.
bool ApplyCliConfig(const Options& options, Config& config, std::FILE* err);

// The configuration files read, then ApplyCliConfig; nothing (after a message
// on `err`) when something is wrong.
std::optional<Config> LoadCliConfig(const Options& options, const ProgramPaths& paths,
                                    std::FILE* err);

// The postal database of `config`, its matching set and opened now, so that a
// missing file or a wrong password is said before any work starts; null (after
// a message on `err`) when it cannot be opened.
std::unique_ptr<PostalDatabase> OpenCliPostalDatabase(const ProgramPaths& paths,
                                                      const Config& config, const TestWaits& waits,
                                                      std::FILE* err);

}  // namespace kel::cli

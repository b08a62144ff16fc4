// The command line as a whole, from its arguments to its exit code.
#pragma once

#include <string>
#include <vector>

#include "cli/cli_streams.h"

namespace kel::cli {

// Runs the command `args` (without the program name) asks for, writing to
// `streams`. The stop signals are blocked by the caller before any thread
// starts; a command other than a harvest unblocks them, so that they end it at once.
int RunCli(const std::vector<std::string>& args, CliStreams streams);

}  // namespace kel::cli

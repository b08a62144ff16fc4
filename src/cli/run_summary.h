// The short summary the command line prints on standard error after a run.
#pragma once

#include <chrono>
#include <string>

#include "harvest/run/run_counts.h"

namespace kel::cli {

// UTF-8 lines, each ending in "\n".
std::string RunSummary(const RunCounts& counts, const std::string& outputPath,
                       std::chrono::steady_clock::duration elapsed);

}  // namespace kel::cli

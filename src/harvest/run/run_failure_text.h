// What the user reads when an error stopped a run part-way, and how the run
// ended by it: the exceptions the engine throws, told in plain Japanese.
#pragma once

#include <string>

#include "harvest/run/run_outcome.h"

namespace kel {

// Within a catch block: the text for the exception being handled (UTF-8), with
// `runError` set to OutputFileError when the output's disk or file failed, else
// RunFailed. `outputPath` tells a full disk under the page file from the output's.
std::string RunFailureText(const std::string& outputPath, RunOutcome& runError);

}  // namespace kel

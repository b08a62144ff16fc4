// What a run needs of its output file's path before it starts: why a path
// cannot be used, and the lock that keeps a second run from writing the file.
#pragma once

#include <memory>
#include <string>

#include "harvest/run/run_outcome.h"
#include "platform/file_lock.h"

namespace kel {

// Plain Japanese (UTF-8) for an output file that cannot be opened: its path,
// then the reason `error` (an errno value) gives.
std::string OutputUnusableText(const std::string& outputPath, int error);

// Locks the output file itself, creating it empty when it does not exist yet,
// never truncating it: the data folder's run lock keeps out runs of the same
// db/ only, and two copies of the program (each with its own db/) must not
// write one file. A front end takes it after the run lock and before it
// touches the file in any other way. Null when it cannot be had: `refusal`
// then says why in plain Japanese (UTF-8), naming the file, and `refusedAs`
// is RunFailed when another run holds it, OutputFile when the file cannot
// be opened for writing.
std::unique_ptr<FileLock> TakeOutputLock(const std::string& outputPath, std::string& refusal,
                                         RunError& refusedAs);

}  // namespace kel

// The lock of a data folder's run: one run at a time may use its page file. A
// front end takes it before it touches the output file in any way (deleting,
// truncating, reading it to carry on), so that a run that cannot start never
// costs the user the file of an earlier run.
#pragma once

#include <memory>
#include <string>

#include "platform/file_lock.h"

namespace kel {

// Takes the run lock: the file `runLockPath`, or when that is empty the page
// file's own `pageFilePath` + ".lock". Null when it cannot be had; `refusal` then
// says why in plain Japanese (UTF-8): another run holds it, or the data folder
// cannot be written.
std::unique_ptr<FileLock> TakeRunLock(const std::string& runLockPath,
                                      const std::string& pageFilePath, std::string& refusal);

// Plain Japanese (UTF-8) for a run refused because another one holds the lock.
extern const char* const RunLockBusyText;

}  // namespace kel

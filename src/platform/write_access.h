// Whether an existing file may be written, and why not in terms a message can
// give the user: in use, no permission, or a read-only file system.
#pragma once

#include <string>

namespace kel {

enum class WriteRefusal { None, InUse, NoPermission, ReadOnlyFileSystem, Other };

// The refusal an errno value stands for.
WriteRefusal RefusalOf(int error);

// Opens the existing file `path` for writing without changing it and closes it
// again: 0 when that works, else the errno value. A named pipe does not wait.
int ExistingFileWriteError(const std::string& path);

}  // namespace kel

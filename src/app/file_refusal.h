// The box for an existing output file that cannot be written or replaced: the
// real cause (in use, no permission, a read-only file system) and the path.
#pragma once

#include <QString>

#include "dialogs.h"

namespace kel {

// `error`: the errno value of the failed open or removal.
MessageRequest fileRefusedError(const QString& path, int error);

}  // namespace kel

/*
 * Tries a real open, without O_CREAT or O_TRUNC, so a missing file stays missing and contents
 * stay.
 */
#include "platform/write_access.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace kel {

int ExistingFileWriteError(const std::string& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return errno;
    ::close(fd);
    return 0;
}

}  // namespace kel

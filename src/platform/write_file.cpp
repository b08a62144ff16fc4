/*
 * Wraps one file descriptor, with -1 for closed: Open must succeed before Write, and Close may be
 * called at any time.
 */
#include "platform/write_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace kel {

bool WriteFile::Open(const std::string& path) {
    if (fd_ >= 0) return true;
    fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd_ < 0) error_ = errno;
    return fd_ >= 0;
}

bool WriteFile::Write(const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd_, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error_ = n < 0 ? errno : ENOSPC;
            return false;
        }
        // The system may take only part of the data: of 10 bytes with 4 taken, the next turn
        // writes the other 6.
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool WriteFile::Close() {
    if (fd_ < 0) return true;
    const bool ok = ::close(fd_) == 0;
    if (!ok) error_ = errno;
    // Given up even when close fails, so that the destructor does not close the same number again.
    fd_ = -1;
    return ok;
}

}  // namespace kel

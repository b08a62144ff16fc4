/*
 * Sends bytes to a file descriptor, where fd_ at -1 means no open file. Open must succeed before
 * Write, and a later success does not clear error_.
 */
#include "platform/write_file.h"

#include <fcntl.h>
#ifdef _WIN32
#include <io.h>
#include <sys/stat.h>
#else
#include <unistd.h>
#endif

#include <algorithm>
#include <cerrno>

#include "platform/native_path.h"

namespace kel {

bool WriteFile::Open(const std::string& path) {
    if (fd_ >= 0) return true;
#ifdef _WIN32
    fd_ =
        ::_wopen(NativePath(path).c_str(),
                 _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
#else
    fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
#endif
    if (fd_ < 0) error_ = errno;
    return fd_ >= 0;
}

bool WriteFile::Write(const char* data, std::size_t size) {
    while (size > 0) {
#ifdef _WIN32
        // _write returns its count as an int, so a piece is held to 1 GiB and the loop sends the
        // rest.
        const int n =
            ::_write(fd_, data, static_cast<unsigned>(std::min<std::size_t>(size, 1 << 30)));
#else
        const ssize_t n = ::write(fd_, data, size);
#endif
        // A signal arrived before any byte was written, so the same piece is tried again.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error_ = n < 0 ? errno : ENOSPC;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool WriteFile::Close() {
    if (fd_ < 0) return true;
#ifdef _WIN32
    const bool ok = ::_close(fd_) == 0;
#else
    const bool ok = ::close(fd_) == 0;
#endif
    if (!ok) error_ = errno;
    // The descriptor is forgotten even after a failed close, so the destructor does not close it
    // twice.
    fd_ = -1;
    return ok;
}

}  // namespace kel

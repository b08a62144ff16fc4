/*
 * Answers file-system questions through POSIX calls and writes files so that a failure is reported
 * by the return value. CreateRegularFile checks the kind of file before emptying it, and
 * ReplaceFileContents fills a temporary file before it touches the old one. OnSameFileSystem
 * compares the devices that DeviceOf finds.
 */
#include "platform/file_system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace kel {

namespace {

// The device of `path`, or of the nearest folder above it that exists.
bool DeviceOf(const std::string& path, dev_t& device) {
    std::filesystem::path at(path);
    // With /data/new/out.csv and no folder new, the first two lookups fail and /data gives the
    // device.
    for (int up = 0; up < 64 && !at.empty(); ++up, at = at.parent_path()) {
        struct stat info {};
        if (::stat(at.c_str(), &info) == 0) {
            device = info.st_dev;
            return true;
        }
        // The root is its own parent, so going on would only repeat the same lookup.
        if (at == at.parent_path()) break;
    }
    return false;
}

}  // namespace

PathKind KindOfPath(const std::string& path, int* error) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        // stat follows links, so a link whose target is gone counts as Missing too.
        if (errno == ENOENT) return PathKind::Missing;
        if (error != nullptr) *error = errno;
        return PathKind::Unreachable;
    }
    return S_ISREG(info.st_mode) ? PathKind::RegularFile : PathKind::Other;
}

std::FILE* CreateRegularFile(const std::string& path) {
    // Non-blocking, so that a pipe without a reader fails at once instead of
    // waiting; nothing is truncated before the kind is known.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) return nullptr;
    struct stat info {};
    const bool regular = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    // The order matters: only a regular file is truncated, and clearing the flags then takes
    // O_NONBLOCK off again for the writes.
    if (!regular || ::ftruncate(fd, 0) != 0 || ::fcntl(fd, F_SETFL, 0) != 0) {
        ::close(fd);
        return nullptr;
    }
    std::FILE* file = ::fdopen(fd, "wb");
    // Once fdopen succeeds the stream owns the descriptor; after a failure it still has to be
    // closed here.
    if (file == nullptr) ::close(fd);
    return file;
}

bool OnSameFileSystem(const std::string& a, const std::string& b) {
    dev_t first = 0;
    dev_t second = 0;
    // False also when either device cannot be found.
    return DeviceOf(a, first) && DeviceOf(b, second) && first == second;
}

bool TruncateOpenFile(std::FILE* file, long length) {
    return ::ftruncate(::fileno(file), length) == 0;
}

bool CanRead(const std::string& path) { return ::access(path.c_str(), R_OK) == 0; }

bool IsTerminal(std::FILE* stream) { return ::isatty(::fileno(stream)) == 1; }

bool CanEnterFolder(const std::string& folder) { return ::access(folder.c_str(), X_OK) == 0; }

bool RenameReplacing(const std::string& from, const std::string& to) {
    return std::rename(from.c_str(), to.c_str()) == 0;
}

bool ReplaceFileContents(const std::string& path, std::string_view text) {
    // Beside the target, because rename cannot cross file systems. mkstemp replaces the X's in
    // place, so temp then holds the real name.
    std::string temp = path + ".XXXXXX";
    const int fd = mkstemp(temp.data());
    if (fd < 0) return false;
    struct stat old {};
    // mkstemp makes the file private to its owner, so the old file's permission bits are copied
    // over, or 0644 used when there is none.
    const mode_t mode = stat(path.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644;
    bool ok = fchmod(fd, mode) == 0;
    // write may take only part of the text, so each round goes on from done; an interrupted call
    // is repeated.
    for (size_t done = 0; ok && done < text.size();) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        ok = n > 0;
        if (ok) done += static_cast<size_t>(n);
    }
    // The data must reach the disk before the rename puts it under the real name. fsync and close
    // stand left of the && so that they run even after an earlier failure and the descriptor is
    // not leaked.
    ok = fsync(fd) == 0 && ok;
    ok = close(fd) == 0 && ok;
    ok = ok && rename(temp.c_str(), path.c_str()) == 0;
    if (!ok) unlink(temp.c_str());
    return ok;
}

}  // namespace kel

/*
 * Opens a file by the rule for its kind, checks what was opened, then takes a flock without
 * waiting. The descriptor is kept in handle_ only when every step succeeded, and closing it in the
 * destructor gives the lock up.
 */
#include "platform/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace kel {

namespace {

// How one kind of file is opened and locked; the mode counts only when the open creates the file.
struct OpenRule {
    int flags;
    mode_t mode;
    bool regularOnly;
    int lock;
};

OpenRule RuleFor(LockedFile kind) {
    // A pipe without a writer or reader must fail at once instead of blocking the open.
    if (kind == LockedFile::Document)
        return {O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666, true, LOCK_EX};
    if (kind == LockedFile::ReadDocument)
        return {O_RDONLY | O_NONBLOCK | O_CLOEXEC, 0, true, LOCK_SH};
    return {O_RDWR | O_CREAT | O_CLOEXEC, 0600, false, LOCK_EX};
}

}  // namespace

FileLock::~FileLock() {
    if (handle_ != -1) ::close(static_cast<int>(handle_));  // closing releases the lock
}

bool FileLock::TryLock(const std::string& path, LockedFile kind) {
    if (handle_ != -1) return true;
    heldElsewhere_ = false;
    const OpenRule rule = RuleFor(kind);
    const int fd = ::open(path.c_str(), rule.flags, rule.mode);
    if (fd < 0) {
        lastError_ = errno;
        return false;
    }
    struct stat info {};
    // Asked of the open descriptor rather than the path, so the answer is about the very file that
    // gets locked.
    if (rule.regularOnly && (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))) {
        lastError_ = ENOTSUP;
        ::close(fd);
        return false;
    }
    // flock belongs to the open file description, so a second FileLock in the same process is
    // turned away as well.
    if (::flock(fd, rule.lock | LOCK_NB) != 0) {
        lastError_ = errno;
        heldElsewhere_ = errno == EWOULDBLOCK;
        ::close(fd);
        return false;
    }
    handle_ = fd;
    return true;
}

}  // namespace kel

#include "platform/file_lock.h"

#include <cerrno>

#include "platform/windows_api.h"
#include "platform/windows_support.h"

namespace kel {

namespace {

HANDLE AsHandle(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

// Windows locks are mandatory: a lock on the file's bytes would stop the program's
// own writes through another handle. One byte far past any end a file reaches is
// locked instead, which only other locks ever meet.
constexpr DWORD kLockedByteHigh = 0x40000000;

}  // namespace

FileLock::~FileLock() {
    if (handle_ != -1) ::CloseHandle(AsHandle(handle_));  // closing releases the lock
}

bool FileLock::TryLock(const std::string& path, LockedFile kind) {
    if (handle_ != -1) return true;
    heldElsewhere_ = false;
    const bool reading = kind == LockedFile::ReadDocument;
    const bool document = kind == LockedFile::Document || reading;
    const DWORD access = reading    ? GENERIC_READ
                         : document ? GENERIC_WRITE
                                    : GENERIC_READ | GENERIC_WRITE;
    // Shared for reading and writing: the program writes the locked file through
    // other handles, and a reader (the window's preview, an editor) may look. A
    // document only read must exist already.
    const HANDLE file = ::CreateFileW(
        windows::Wide(path).c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, reading ? OPEN_EXISTING : OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        lastError_ = windows::ErrnoOf(::GetLastError(), &path);
        return false;
    }
    if (document && ::GetFileType(file) != FILE_TYPE_DISK) {
        lastError_ = ENOTSUP;
        ::CloseHandle(file);
        return false;
    }
    OVERLAPPED at{};
    at.OffsetHigh = kLockedByteHigh;
    // Readers share their lock, which keeps out a writer's and is kept out by it.
    const DWORD mode = reading ? 0 : LOCKFILE_EXCLUSIVE_LOCK;
    if (!::LockFileEx(file, mode | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) {
        const DWORD error = ::GetLastError();
        heldElsewhere_ = error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING;
        lastError_ = heldElsewhere_ ? EWOULDBLOCK : windows::ErrnoOf(error);
        ::CloseHandle(file);
        return false;
    }
    handle_ = reinterpret_cast<std::intptr_t>(file);
    return true;
}

}  // namespace kel

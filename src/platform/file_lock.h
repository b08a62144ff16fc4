// An exclusive advisory lock on a file, held until the object is destroyed, so
// that two runs never share the one page file, nor write one output file.
#pragma once

#include <cstdint>
#include <string>

namespace kel {

// What the locked file is: a lock file of the program's own (private to the
// user, created for reading and writing), a document the user chose (made
// as any file the user writes is, and only ever a regular file), or an
// existing document that is only read: its lock is shared with other readers
// and keeps out a run that would write it, as a writer's keeps out readers.
enum class LockedFile { Private, Document, ReadDocument };

class FileLock {
public:
    FileLock() = default;
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    // Creates `path` if needed (a document only read must exist) and takes the lock without
    // waiting; false when another process or object holds it (or the file cannot be opened). A
    // document is opened for writing without waiting and without truncating;
    // a named pipe, a device or a folder is refused (ENOTSUP).
    bool TryLock(const std::string& path, LockedFile kind = LockedFile::Private);
    // After a failed TryLock: whether another holder was the cause (rather than a
    // file that could not be opened), and the errno of the failure.
    bool HeldElsewhere() const { return heldElsewhere_; }
    int LastError() const { return lastError_; }

private:
    std::intptr_t handle_ = -1;  // the file descriptor, or on Windows the file handle
    bool heldElsewhere_ = false;
    int lastError_ = 0;
};

}  // namespace kel

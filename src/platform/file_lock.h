// An exclusive advisory lock on a file, held until the object is destroyed, so
// that two runs never share the one page file.
#pragma once

#include <string>

namespace kel {

class FileLock {
public:
    FileLock() = default;
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    // Creates `path` if needed and takes the lock without waiting; false when
    // another process or object holds it (or the file cannot be opened).
    bool TryLock(const std::string& path);
    // After a failed TryLock: whether another holder was the cause (rather than a
    // file that could not be opened), and the errno of the failure.
    bool HeldElsewhere() const { return heldElsewhere_; }
    int LastError() const { return lastError_; }

private:
    int fd_ = -1;
    bool heldElsewhere_ = false;
    int lastError_ = 0;
};

}  // namespace kel

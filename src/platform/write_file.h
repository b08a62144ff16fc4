// A file written straight through to the system, without a buffer of its own:
// what is written has reached the system when Write returns, and the first
// failure's errno is kept for the message.
#pragma once

#include <cstddef>
#include <string>

namespace kel {

class WriteFile {
public:
    WriteFile() = default;
    ~WriteFile() { Close(); }
    WriteFile(const WriteFile&) = delete;
    WriteFile& operator=(const WriteFile&) = delete;

    // Creates `path`, or empties it when it exists. False (Error() set) when it
    // cannot be.
    bool Open(const std::string& path);
    bool IsOpen() const { return fd_ >= 0; }
    // Writes all of `data`; false (Error() set, ENOSPC for a write the system
    // took none of) when the system refused.
    bool Write(const char* data, std::size_t size);
    // Closes the file (nothing when it is not open); false (Error() set) when
    // the system reported a failure.
    bool Close();
    // The errno of the last failed open, write or close; 0 when none failed.
    int Error() const { return error_; }

private:
    int fd_ = -1;
    int error_ = 0;
};

}  // namespace kel

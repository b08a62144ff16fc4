#include "platform/write_access.h"

#include "platform/windows_api.h"
#include "platform/windows_support.h"

namespace kel {

int ExistingFileWriteError(const std::string& path) {
    // A file another program holds open without sharing (a spreadsheet showing
    // the CSV file) is refused here as in use.
    const HANDLE file = ::CreateFileW(windows::Wide(path).c_str(), GENERIC_WRITE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return windows::ErrnoOf(::GetLastError(), &path);
    ::CloseHandle(file);
    return 0;
}

}  // namespace kel

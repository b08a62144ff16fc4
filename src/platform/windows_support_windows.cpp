/*
 * Converts text between UTF-8 and UTF-16 and maps Windows error codes to errno values. Both
 * conversions call the system twice, first to measure and then to fill a string of that size.
 * ErrnoOf uses Wide itself when it has to look at a path.
 */
#include "platform/windows_api.h"
#include "platform/windows_support.h"

#include <cerrno>

namespace kel::windows {

std::wstring Wide(std::string_view utf8) {
    // The system call treats a length of 0 as an error, so empty text is answered before it.
    if (utf8.empty()) return {};
    // An output size of 0 asks for the needed length. The input length is passed explicitly, so
    // the view needs no terminator and none is counted: "é" is 2 bytes in and 1 wide unit out.
    const int size =
        ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(),
                          size);
    return wide;
}

std::string Utf8(std::wstring_view wide) {
    // As in Wide, a length of 0 would be an error to the system call.
    if (wide.empty()) return {};
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                           nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(size), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(), size,
                          nullptr, nullptr);
    return utf8;
}

int ErrnoOf(unsigned long windowsError, const std::string* path) {
    switch (windowsError) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_DRIVE:
        case ERROR_BAD_NETPATH:
        case ERROR_BAD_NET_NAME:
            return ENOENT;
        case ERROR_ACCESS_DENIED: {
            // Opening a folder as a file is refused as access denied.
            const DWORD attributes = path != nullptr ? ::GetFileAttributesW(Wide(*path).c_str())
                                                     : INVALID_FILE_ATTRIBUTES;
            // Without a path, attributes stays INVALID_FILE_ATTRIBUTES and the answer is EACCES.
            // The same happens when the path's attributes cannot be read.
            if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
                return EISDIR;
            return EACCES;
        }
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
            return EBUSY;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            return ENOSPC;
        case ERROR_WRITE_PROTECT:
            return EROFS;
        case ERROR_FILENAME_EXCED_RANGE:
        case ERROR_BUFFER_OVERFLOW:
            return ENAMETOOLONG;
        case ERROR_DIRECTORY:
            return ENOTDIR;
        case ERROR_INVALID_NAME:
            return EINVAL;
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS:
            return EEXIST;
        // A code without a close match becomes a general input/output error, so callers get a
        // nonzero errno even for codes not listed here.
        default:
            return EIO;
    }
}

}  // namespace kel::windows

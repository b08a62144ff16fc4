/*
 * Inspects paths and open streams, and creates, renames and rewrites files, through Win32 and the
 * C runtime. Paths are widened before they reach the system, and failures come back as return
 * values, with an errno value as well from KindOfPath and RenameReplacing. ReplaceFileContents
 * fills a temporary file first and then hands it to RenameReplacing, so the target changes only
 * once the new bytes are flushed and the handle is closed.
 */
#include "platform/file_system.h"

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cwctype>
#include <filesystem>

#include "platform/native_path.h"
#include "platform/windows_api.h"
#include "platform/windows_support.h"

namespace kel {

namespace {

// The volume that holds `path`, or the nearest folder above it that exists.
std::wstring VolumeOf(const std::string& path) {
    std::filesystem::path at = NativePath(path);
    // A root is its own parent, which the check at the bottom catches; a relative name with no
    // existing part runs out to an empty path. Either way the result is empty.
    for (int up = 0; up < 64 && !at.empty(); ++up, at = at.parent_path()) {
        if (::GetFileAttributesW(at.c_str()) != INVALID_FILE_ATTRIBUTES) {
            wchar_t volume[MAX_PATH + 1] = {};
            if (!::GetVolumePathNameW(at.c_str(), volume, MAX_PATH)) return {};
            std::wstring name(volume);
            // OnSameFileSystem compares these names exactly, so "C:\" and "c:\" must come out
            // alike.
            for (wchar_t& c : name) c = static_cast<wchar_t>(std::towlower(c));
            return name;
        }
        if (at == at.parent_path()) break;
    }
    return {};
}

}  // namespace

PathKind KindOfPath(const std::string& path, int* error) {
    struct _stat64 info {};
    if (::_wstat64(windows::Wide(path).c_str(), &info) != 0) {
        if (errno == ENOENT) return PathKind::Missing;
        if (error != nullptr) *error = errno;
        return PathKind::Unreachable;
    }
    return (info.st_mode & _S_IFMT) == _S_IFREG ? PathKind::RegularFile : PathKind::Other;
}

std::FILE* CreateRegularFile(const std::string& path) {
    // Nothing is truncated before the kind is known; a pipe or device is refused.
    const HANDLE file = ::CreateFileW(windows::Wide(path).c_str(), GENERIC_WRITE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return nullptr;
    // OPEN_ALWAYS keeps old contents, and a new handle stands at offset 0, so SetEndOfFile cuts
    // the file to nothing.
    if (::GetFileType(file) != FILE_TYPE_DISK || !::SetEndOfFile(file)) {
        ::CloseHandle(file);
        return nullptr;
    }
    // From here the descriptor owns the handle, and after _fdopen the stream owns the descriptor;
    // hence _close, not CloseHandle, on the later failure.
    const int fd = ::_open_osfhandle(reinterpret_cast<std::intptr_t>(file), _O_WRONLY | _O_BINARY);
    if (fd < 0) {
        ::CloseHandle(file);
        return nullptr;
    }
    std::FILE* stream = ::_fdopen(fd, "wb");
    if (stream == nullptr) ::_close(fd);
    return stream;
}

bool OnSameFileSystem(const std::string& a, const std::string& b) {
    const std::wstring first = VolumeOf(a);
    // An empty name means the volume is unknown, and two unknown volumes must not count as the
    // same.
    return !first.empty() && first == VolumeOf(b);
}

bool TruncateOpenFile(std::FILE* file, long length) {
    return ::_chsize_s(::_fileno(file), length) == 0;
}

bool CanRead(const std::string& path) { return ::_waccess(windows::Wide(path).c_str(), 4) == 0; }

bool IsTerminal(std::FILE* stream) {
    // A console, not merely a character device (NUL is one too).
    DWORD mode = 0;
    return ::GetConsoleMode(reinterpret_cast<HANDLE>(::_get_osfhandle(::_fileno(stream))), &mode);
}

bool CanEnterFolder(const std::string& folder) {
    // Only a refusal of access gives false; a folder that does not exist passes.
    return ::GetFileAttributesW(windows::Wide(folder).c_str()) != INVALID_FILE_ATTRIBUTES ||
           ::GetLastError() != ERROR_ACCESS_DENIED;
}

bool RenameReplacing(const std::string& from, const std::string& to) {
    // Without MOVEFILE_COPY_ALLOWED a move to another volume fails instead of turning into a copy.
    if (::MoveFileExW(windows::Wide(from).c_str(), windows::Wide(to).c_str(),
                      MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;
    errno = windows::ErrnoOf(::GetLastError(), &to);
    return false;
}

bool ReplaceFileContents(const std::string& path, std::string_view text) {
    // A name no other writer uses: the process and a counter of its own.
    static std::atomic<unsigned> serial{0};
    const std::string temp = path + "." + std::to_string(::GetCurrentProcessId()) + "-" +
                             std::to_string(serial++) + ".tmp";
    const HANDLE file = ::CreateFileW(windows::Wide(temp).c_str(), GENERIC_WRITE, 0, nullptr,
                                      CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    bool ok = true;
    for (std::size_t done = 0; ok && done < text.size();) {
        DWORD written = 0;
        // WriteFile counts in a DWORD, so a 2.5 GiB text goes out in three pieces. A short write
        // resumes at `done`; one of zero bytes is a failure, or the loop would never end.
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(text.size() - done, 1 << 30));
        ok = ::WriteFile(file, text.data() + done, chunk, &written, nullptr) && written > 0;
        done += written;
    }
    // The call stands before `ok` so that it runs even after a failed write. The file was opened
    // without sharing, so it must be closed before the rename.
    ok = ::FlushFileBuffers(file) && ok;
    ok = ::CloseHandle(file) && ok;
    ok = ok && RenameReplacing(temp, path);
    if (!ok) ::DeleteFileW(windows::Wide(temp).c_str());
    return ok;
}

}  // namespace kel

/*
 * Answers questions about paths with stat and access, opens output files, and turns errno values
 * into Japanese messages. The path questions depend on the state of the disk at the moment of the
 * call, while file creation checks the descriptor it has just opened. PathErrorText handles the
 * causes where the path itself matters and passes the others on to FileErrorText.
 */
#include "platform/file_system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace kel {

namespace {

// The device of `path`, or of the nearest folder above it that exists.
bool DeviceOf(const std::string& path, dev_t& device) {
    std::filesystem::path at(path);
    // Climbs until something exists: for /a/b/new.txt with only /a present, it tries the file,
    // then /a/b, then takes the device of /a. The root is its own parent, which is why the loop
    // also needs the check at its end.
    for (int up = 0; up < 64 && !at.empty(); ++up, at = at.parent_path()) {
        struct stat info {};
        if (::stat(at.c_str(), &info) == 0) {
            device = info.st_dev;
            return true;
        }
        if (at == at.parent_path()) break;
    }
    return false;
}

}  // namespace

PathKind KindOfPath(const std::string& path, int* error) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        // Only ENOENT counts as missing, which includes a symbolic link whose target is gone. A
        // file used as a folder on the way (ENOTDIR) is reported as Unreachable.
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
    // The order matters: the kind is settled before ftruncate can destroy content, and O_NONBLOCK,
    // needed only for the open, is cleared last so that later writes behave as usual.
    if (!regular || ::ftruncate(fd, 0) != 0 || ::fcntl(fd, F_SETFL, 0) != 0) {
        ::close(fd);
        return nullptr;
    }
    std::FILE* file = ::fdopen(fd, "wb");
    // On success the stream owns the descriptor and fclose closes it; only a failed fdopen leaves
    // it to be closed here.
    if (file == nullptr) ::close(fd);
    return file;
}

bool OnSameFileSystem(const std::string& a, const std::string& b) {
    dev_t first = 0;
    dev_t second = 0;
    return DeviceOf(a, first) && DeviceOf(b, second) && first == second;
}

std::string FileErrorText(int error) {
    switch (error) {
        case ENOSPC:
            return "ディスクの空き容量が不足しています。";
        case EDQUOT:
            return "ディスクの使用量が上限に達しています。";
        case EFBIG:
            return "ファイルの大きさが上限に達しました。";
        case EACCES:
        case EPERM:
            return "書き込みの権限がありません。";
        case EROFS:
            return "読み取り専用の場所です。";
        case ENOENT:
            return "フォルダーが見つかりません。";
        case ENAMETOOLONG:
            return "ファイル名が長すぎます。";
        default:
            return std::string("ファイルを書き込めませんでした（") + std::strerror(error) + "）。";
    }
}

std::string PathErrorText(const std::string& path, int error) {
    switch (error) {
        case ENAMETOOLONG:
            return "ファイル名（またはフォルダー名）が長すぎます。短い名前を指定してください。";
        case EACCES:
        case EPERM: {
            // The first folder on the way that cannot be entered, else the file's own.
            std::filesystem::path folder;
            // For /a/b/c.txt the folder grows through /, /a and /a/b, and the first one without
            // search permission is named.
            for (const std::filesystem::path& part : std::filesystem::path(path).parent_path()) {
                folder /= part;
                if (::access(folder.c_str(), X_OK) != 0)
                    return "フォルダー「" + folder.string() + "」を開く権限がありません。";
            }
            // Every folder can be entered but the file is not there, so creating it was what
            // failed, and the last folder is the one to name.
            if (::access(path.c_str(), F_OK) != 0 && !folder.empty())
                return "フォルダー「" + folder.string() + "」に書き込む権限がありません。";
            return "「" + path + "」に書き込む権限がありません。";
        }
        case ENOTSUP:
        case ENXIO:
        case EISDIR:
            return "名前付きパイプやフォルダーなどで、通常のファイルではありません。";
        case ENOTDIR:
            return "途中の名前がフォルダーではありません。";
        case ELOOP:
            return "シンボリックリンクが循環しています。";
        default:
            return FileErrorText(error);
    }
}

std::string FolderOf(const std::string& path) {
    return std::filesystem::path(path).parent_path().string();
}

// The stream's position does not move with the cut, so a caller that goes on writing must seek
// back first.
bool TruncateOpenFile(std::FILE* file, long length) {
    return ::ftruncate(::fileno(file), length) == 0;
}

bool CanRead(const std::string& path) { return ::access(path.c_str(), R_OK) == 0; }

bool IsTerminal(std::FILE* stream) { return ::isatty(::fileno(stream)) == 1; }

}  // namespace kel

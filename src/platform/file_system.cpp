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

PathKind KindOfPath(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return errno == ENOENT ? PathKind::Missing : PathKind::Other;
    return S_ISREG(info.st_mode) ? PathKind::RegularFile : PathKind::Other;
}

std::FILE* CreateRegularFile(const std::string& path) {
    // Non-blocking, so that a pipe without a reader fails at once instead of
    // waiting; nothing is truncated before the kind is known.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) return nullptr;
    struct stat info {};
    const bool regular = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    if (!regular || ::ftruncate(fd, 0) != 0 || ::fcntl(fd, F_SETFL, 0) != 0) {
        ::close(fd);
        return nullptr;
    }
    std::FILE* file = ::fdopen(fd, "wb");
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
        default:
            return std::string("ファイルを書き込めませんでした（") + std::strerror(error) + "）。";
    }
}

std::string FolderOf(const std::string& path) {
    return std::filesystem::path(path).parent_path().string();
}

}  // namespace kel

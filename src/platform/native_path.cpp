#include "platform/native_path.h"

#include <string>

namespace kel {

std::filesystem::path NativePath(std::string_view utf8) {
#ifdef _WIN32
    return std::filesystem::path(
        std::u8string(reinterpret_cast<const char8_t*>(utf8.data()), utf8.size()));
#else
    // Linux takes any bytes as a name; they are passed on unchanged.
    return std::filesystem::path(std::string(utf8));
#endif
}

std::string Utf8Path(const std::filesystem::path& path) {
#ifdef _WIN32
    const std::u8string text = path.u8string();
    return std::string(reinterpret_cast<const char*>(text.data()), text.size());
#else
    return path.string();
#endif
}

bool IsAbsolutePath(std::string_view path) {
    // On Windows also a path from the root of the current drive ("\\folder"): it is
    // no folder's relative either.
    return NativePath(path).has_root_directory();
}

std::size_t FolderPartLength(std::string_view path) {
    for (std::size_t i = path.size(); i > 0; --i)
        if (IsPathSeparator(path[i - 1])) return i;
    return 0;
}

std::FILE* OpenFile(const std::string& path, const char* mode) {
#ifdef _WIN32
    const std::wstring wideMode(mode, mode + std::char_traits<char>::length(mode));
    return ::_wfopen(NativePath(path).c_str(), wideMode.c_str());
#else
    return std::fopen(path.c_str(), mode);
#endif
}

void RemoveFile(const std::string& path) {
    std::error_code ignored;
    std::filesystem::remove(NativePath(path), ignored);
}

}  // namespace kel

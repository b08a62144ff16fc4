// Paths as the engine holds them, UTF-8 byte strings, and as the system takes
// them: on Windows a narrow string is read in the ANSI code page, so every path
// goes to the system through these (or the platform's own calls) in its wide form.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

namespace kel {

// The std::filesystem form of the UTF-8 path `utf8`.
std::filesystem::path NativePath(std::string_view utf8);
// The UTF-8 form of a std::filesystem path.
std::string Utf8Path(const std::filesystem::path& path);

// Whether `path` starts at a root rather than in some folder: from "/" on Linux;
// on Windows from a drive and a separator, a network share, or a separator alone
// (the current drive's root).
bool IsAbsolutePath(std::string_view path);
// Whether `c` separates folders: '/', and on Windows also '\'.
constexpr bool IsPathSeparator(char c) {
#ifdef _WIN32
    return c == '/' || c == '\\';
#else
    return c == '/';
#endif
}
// Where the last folder of `path` ends (the position after its separator), 0
// when `path` names no folder.
std::size_t FolderPartLength(std::string_view path);

// std::fopen for a UTF-8 path.
std::FILE* OpenFile(const std::string& path, const char* mode);

// Removes the file `path` if it is there.
void RemoveFile(const std::string& path);

}  // namespace kel

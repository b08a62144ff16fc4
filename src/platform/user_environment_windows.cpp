/*
 * Gets the same facts from the Windows API and hands them out as UTF-8. Folder lookups ask the
 * shell first and fall back to an environment variable, so a failed call still leaves a second
 * source. Text crosses between wide and UTF-8 at each system call, through the helpers in
 * windows_support.h.
 */
#include "platform/user_environment.h"

#include "platform/windows_api.h"
// After windows_api.h:
#include <knownfolders.h>
#include <objbase.h>
#include <shellapi.h>
#include <shlobj.h>

#include <cstdlib>
#include <filesystem>

#include "platform/native_path.h"
#include "platform/windows_support.h"

namespace kel {

namespace {

std::string Variable(const wchar_t* name) {
    const wchar_t* value = ::_wgetenv(name);
    return value ? windows::Utf8(value) : "";
}

// A folder of the user's profile, else the variable that names it.
std::string KnownFolder(const KNOWNFOLDERID& id, const wchar_t* variable) {
    wchar_t* path = nullptr;
    std::string folder;
    // The shell allocates the path, and the caller has to free it even when the call fails;
    // CoTaskMemFree accepts null, so one call below serves both outcomes.
    if (::SHGetKnownFolderPath(id, KF_FLAG_DEFAULT, nullptr, &path) == S_OK && path != nullptr)
        folder = windows::Utf8(path);
    ::CoTaskMemFree(path);
    return folder.empty() ? Variable(variable) : folder;
}

bool IsFolder(const std::string& path) {
    const DWORD attributes = ::GetFileAttributesW(windows::Wide(path).c_str());
    // INVALID_FILE_ATTRIBUTES has all bits set, the directory bit too, so it must be ruled out
    // first or a missing path would pass as a folder.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

std::string ExecutableDir() {
    // Grow the buffer until the whole path fits.
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0) return ".\\";
        // A path that does not fit is cut and the returned length equals the buffer size, so a
        // strictly smaller length proves the path is whole.
        if (length < buffer.size()) {
            const std::string path = windows::Utf8(std::wstring_view(buffer.data(), length));
            return path.substr(0, FolderPartLength(path));
        }
        buffer.resize(buffer.size() * 2);
    }
}

PathEnvironment ReadPathEnvironment() {
    PathEnvironment environment;
    environment.ExecutableDir = ExecutableDir();
    environment.PortableDbFolder = IsFolder(environment.ExecutableDir + "db");
    environment.XdgConfigHome = KnownFolder(FOLDERID_RoamingAppData, L"APPDATA");
    environment.XdgCacheHome = KnownFolder(FOLDERID_LocalAppData, L"LOCALAPPDATA");
    environment.Home = KnownFolder(FOLDERID_Profile, L"USERPROFILE");
    return environment;
}

std::vector<std::string> ProgramArguments(int, char**) {
    std::vector<std::string> arguments;
    int count = 0;
    wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (wide == nullptr) return arguments;
    // Element 0 is the program's name, so the arguments start at 1. The array and its strings are
    // one block, which the single LocalFree below releases after the copies are made.
    for (int i = 1; i < count; ++i) arguments.push_back(windows::Utf8(wide[i]));
    ::LocalFree(wide);
    return arguments;
}

bool MakePrivateFolder(const std::string& folder) {
    // A folder under the user's profile is private to the user by its inherited
    // access rights.
    if (folder.empty()) return false;
    std::error_code error;
    // The overload with an error code reports a failure without throwing; the code itself is not
    // read, because IsFolder answers for new and existing folders alike.
    std::filesystem::create_directories(NativePath(folder), error);
    return IsFolder(folder);
}

}  // namespace kel

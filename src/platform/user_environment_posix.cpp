/*
 * Finds the executable's folder through /proc and the user's folders through the environment, with
 * the password database as a second source for the home folder. ReadPathEnvironment gets the
 * executable's folder first because the test for the portable folder is built on it.
 */
#include "platform/user_environment.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

namespace kel {

namespace {

std::string Variable(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

bool IsFolder(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string HomeFolder() {
    std::string home = Variable("HOME");
    // Variable gives "" for both an unset and an empty HOME, so either leads to the password
    // database.
    if (!home.empty()) return home;
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    // getpwuid_r also returns 0 when the user has no entry, and then found stays null. pw_dir
    // points into buffer, so it is copied into home here.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
        found->pw_dir)
        home = found->pw_dir;
    return home;
}

}  // namespace

std::string ExecutableDir() {
    // /proc/self/exe names the running file even when started through a link or
    // from another working folder; grow the buffer until the whole path fits.
    std::vector<char> buffer(4096);
    for (;;) {
        const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (length < 0) return "./";
        // readlink cuts a long path without an error, so a length equal to the buffer size may be
        // a cut path and is read again.
        if (static_cast<size_t>(length) < buffer.size()) {
            std::string path(buffer.data(), static_cast<size_t>(length));
            return path.substr(0, path.rfind('/') + 1);
        }
        buffer.resize(buffer.size() * 2);
    }
}

PathEnvironment ReadPathEnvironment() {
    PathEnvironment environment;
    environment.ExecutableDir = ExecutableDir();
    environment.PortableDbFolder = IsFolder(environment.ExecutableDir + "db");
    environment.XdgConfigHome = Variable("XDG_CONFIG_HOME");
    environment.XdgCacheHome = Variable("XDG_CACHE_HOME");
    environment.XdgRuntimeDir = Variable("XDG_RUNTIME_DIR");
    environment.Home = HomeFolder();
    return environment;
}

std::vector<std::string> ProgramArguments(int argc, char** argv) {
    return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

bool MakePrivateFolder(const std::string& folder) {
    if (folder.empty()) return false;
    // Each missing component from the top down, so new parents are private too.
    for (size_t end = folder.find('/', 1);; end = folder.find('/', end + 1)) {
        const std::string part = folder.substr(0, end);
        // EEXIST is also reported for a plain file of that name, so the IsFolder test at the end
        // decides.
        if (!part.empty() && mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
        if (end == std::string::npos) break;
    }
    return IsFolder(folder);
}

}  // namespace kel

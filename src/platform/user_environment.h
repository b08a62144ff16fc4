// What the program's file locations depend on, read from the running process, and
// the creation of the per-user folders.
#pragma once

#include <string>
#include <vector>

namespace kel {

struct PathEnvironment {
    std::string ExecutableDir;      // folder of the running executable, with a trailing separator
    bool PortableDbFolder = false;  // ExecutableDir + "db" is a folder
    // The XDG base-directory variables as set; empty when unset. On Windows the
    // user's roaming and local application-data folders stand for the config and
    // cache homes, and there is no runtime folder.
    std::string XdgConfigHome, XdgCacheHome, XdgRuntimeDir;
    // $HOME, else the user's home folder from the password database; on Windows
    // the user's profile folder.
    std::string Home;
};

PathEnvironment ReadPathEnvironment();

// Folder of the running executable, with a trailing separator.
std::string ExecutableDir();

// The program's arguments after its name, as UTF-8 (on Windows read from the
// wide command line, whatever the code page).
std::vector<std::string> ProgramArguments(int argc, char** argv);

// Creates `folder` and any missing parent with mode 0700 (folders that exist keep
// their mode). True when `folder` is a folder afterwards.
bool MakePrivateFolder(const std::string& folder);

}  // namespace kel

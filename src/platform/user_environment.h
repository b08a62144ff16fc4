// What the program's file locations depend on, read from the running process, and
// the creation of the per-user folders.
#pragma once

#include <string>

namespace kel {

struct PathEnvironment {
    std::string ExecutableDir;      // folder of the running executable, with a trailing "/"
    bool PortableDbFolder = false;  // ExecutableDir + "db" is a folder
    // The XDG base-directory variables as set; empty when unset.
    std::string XdgConfigHome, XdgCacheHome, XdgRuntimeDir;
    std::string Home;  // $HOME, else the user's home folder from the password database
};

PathEnvironment ReadPathEnvironment();

// Folder of the running executable, with a trailing "/".
std::string ExecutableDir();

// Creates `folder` and any missing parent with mode 0700 (folders that exist keep
// their mode). True when `folder` is a folder afterwards.
bool MakePrivateFolder(const std::string& folder);

}  // namespace kel

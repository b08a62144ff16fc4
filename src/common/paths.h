// Where the program's files are, decided once at start-up.
//
// Portable mode, when a db/ folder exists beside the executable (the build folder,
// or a copy of it): every file is in that folder.
// Installed mode otherwise: the postal database and the shared settings come from
// the package's locations, the user's settings, page file and locks from the XDG
// base folders of the user.
#pragma once

#include <string>
#include <vector>

#include "common/config.h"
#include "platform/user_environment.h"

namespace kel {

// The files of the portable mode, relative to the executable's folder.
inline constexpr const char* PageFile = "db/tmp.dat";
inline constexpr const char* SettingsFile = "db/kel.ini";
inline constexpr const char* DatabaseFile = "db/kel_data.db";
inline constexpr const char* ConfigFile = "db/config.ini";

struct ProgramPaths {
    bool Portable = false;
    std::string DatabaseFile;               // read-only
    std::vector<ConfigSource> ConfigFiles;  // read in order; later files win key by key
    std::string SettingsFile;               // the window's last selection
    std::string PageFile;                   // the page being read during a run
    std::string RunLockFile;                // held for the length of a run
    std::string InstanceLockFile;           // one window per user; empty: the desktop's
                                            // runtime folder
    std::string Licences;                   // the file or folder with the licence texts
    std::vector<std::string> UserFolders;   // made (mode 0700) at start-up when missing
    std::string Error;  // plain Japanese (UTF-8) when no usable folder was found
};

// The portable files under `folder` (ending in "/").
ProgramPaths PortablePaths(const std::string& folder);

// The decision itself, from what the process was started with.
ProgramPaths DecidePaths(const PathEnvironment& environment);

// DecidePaths for this process, with the per-user folders made; Error says which
// folder could not be made.
ProgramPaths StartupPaths();

}  // namespace kel

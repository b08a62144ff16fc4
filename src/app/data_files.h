// The window's data files, as the start-up decided on them.
#pragma once

#include <string>
#include <vector>

#include "common/config.h"

namespace kel {

struct ProgramPaths;

struct DataFiles {
    std::string SettingsFile;
    std::string DatabaseFile;
    std::vector<ConfigSource> ConfigFiles;  // later files win key by key
    std::string PageFile;
    std::string RunLockFile;  // empty: PageFile + ".lock"
    std::string Licences;     // the file or folder with the licence texts

    static DataFiles from(const ProgramPaths& paths);
    // The portable files under `folder` (ending in "/").
    static DataFiles beside(const std::string& folder);
};

}  // namespace kel

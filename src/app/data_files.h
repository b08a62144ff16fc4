// The window's data files, normally in db/ beside the executable.
#pragma once

#include <string>

namespace kel {

struct DataFiles {
    std::string SettingsFile;
    std::string DatabaseFile;
    std::string ConfigFile;
    std::string PageFile;

    // `folder` (ending in "/") followed by each file's fixed relative path.
    static DataFiles beside(const std::string& folder);
};

}  // namespace kel

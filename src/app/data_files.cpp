/*
 * Copies the window's file locations out of a ProgramPaths.
 */
#include "data_files.h"

#include "common/paths.h"

namespace kel {

DataFiles DataFiles::from(const ProgramPaths& paths) {
    // Filled by position, so the order must follow the fields of DataFiles.
    return {paths.SettingsFile, paths.DatabaseFile, paths.ConfigFiles,
            paths.PageFile,     paths.RunLockFile,  paths.Licences};
}

DataFiles DataFiles::beside(const std::string& folder) { return from(PortablePaths(folder)); }

}  // namespace kel

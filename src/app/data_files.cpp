#include "data_files.h"

#include "common/paths.h"

namespace kel {

DataFiles DataFiles::beside(const std::string& folder) {
    return {folder + kel::SettingsFile, folder + kel::DatabaseFile, folder + kel::ConfigFile,
            folder + kel::PageFile};
}

}  // namespace kel

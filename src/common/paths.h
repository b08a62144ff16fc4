// Every file of the program lives under the executable's own folder, never the
// working folder.
#pragma once

#include <string>

namespace kel {

inline constexpr const char* PageFile = "db/tmp.dat";
inline constexpr const char* SettingsFile = "db/kel.ini";
inline constexpr const char* DatabaseFile = "db/kel_data.db";
inline constexpr const char* ConfigFile = "db/config.ini";

// Folder of the running executable, with a trailing "/".
std::string ExecutableDir();

// ExecutableDir() + relative.
std::string ExecutablePath(const char* relative);

}  // namespace kel

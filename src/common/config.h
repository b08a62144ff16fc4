// config.ini: the sites to harvest and the postal database's password.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kel {

struct Config {
    std::string MainSiteBase;    // scheme and host, no trailing "/"
    std::string ClinicSiteBase;  // scheme and host, no trailing "/"
    std::string CaFile;          // extra CA certificate to trust; may be empty. A relative
                                 // path is taken from its file's ConfigSource::BaseDir.
    std::string DatabasePassword;
    bool PostalFallbacks = true;  // [Postal] Fallbacks=0 keeps the literal lookup alone
};

struct ConfigResult {
    std::optional<Config> Value;
    std::string Error;  // plain Japanese (UTF-8) when Value is empty
};

// One configuration file, and the folder (ending in "/") that a relative CaFile
// in it is taken from.
struct ConfigSource {
    std::string Path;
    std::string BaseDir;
};

// Reads and checks the configuration of `sources`, in order: a key in a later
// file wins over the same key in an earlier one. Missing files are skipped, but
// at least one must exist.
ConfigResult LoadConfig(const std::vector<ConfigSource>& sources);

// One file, a relative CaFile taken from the file's own folder.
ConfigResult LoadConfig(const std::string& path);

// The value of `key` in `section` from the last of `sources` that has it, or
// nothing.
std::optional<std::string> ReadConfigValue(const std::vector<ConfigSource>& sources,
                                           std::string_view section, std::string_view key);

// The postal database's password and the file it comes from: the [Database]
// Password of the last of `sources` that has the key, as for every other key,
// so that a file that empties it is named rather than passed over. Both empty
// when no file has it. The front ends and their start-up checks read it so.
struct PasswordSetting {
    std::string Password;
    std::string File;
};
PasswordSetting ReadDatabasePassword(const std::vector<ConfigSource>& sources);

// What is wrong in the configuration files, and where: the file and its line
// (0 when the problem has no line, such as a key missing), in plain Japanese (UTF-8).
struct ConfigProblem {
    std::string Path;
    int Line = 0;
    std::string Text;
};

// Checks `sources` as the start-up does, before any run: each file present must
// read as settings (no NUL bytes, no broken section or key line), and the sites
// must be valid http or https addresses; then whatever LoadConfig refuses.
// Nothing when all is well.
std::optional<ConfigProblem> CheckConfigFiles(const std::vector<ConfigSource>& sources);

// Empty when `base` is "http://" or "https://" plus a host (and optional port),
// without a trailing "/"; otherwise the rule it breaks, in plain Japanese (UTF-8),
// for a message of the form "<name> の値が正しくありません（<rule>）。".
std::string CheckSiteBase(const std::string& base);

}  // namespace kel

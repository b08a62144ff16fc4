// db/config.ini: the sites to harvest and the postal database's password.
#pragma once

#include <optional>
#include <string>

namespace kel {

struct Config {
    std::string MainSiteBase;    // scheme and host, no trailing "/"
    std::string ClinicSiteBase;  // scheme and host, no trailing "/"
    std::string CaFile;          // extra CA certificate to trust; may be empty. A relative
                                 // path in the file is taken from the executable's folder.
    std::string DatabasePassword;
    bool PostalFallbacks = true;  // [Postal] Fallbacks=0 keeps the literal lookup alone
};

struct ConfigResult {
    std::optional<Config> Value;
    std::string Error;  // plain Japanese (UTF-8) when Value is empty
};

// Reads and checks the configuration file at `path`.
ConfigResult LoadConfig(const std::string& path);

// Empty when `base` is "http://" or "https://" plus a host (and optional port),
// without a trailing "/"; otherwise the rule it breaks, in plain Japanese (UTF-8),
// for a message of the form "<name> の値が正しくありません（<rule>）。".
std::string CheckSiteBase(const std::string& base);

}  // namespace kel

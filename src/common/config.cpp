#include "common/config.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <optional>

#include "common/url.h"
#include "platform/file_system.h"
#include "platform/ini_file.h"
#include "platform/native_path.h"

namespace kel {

namespace {

// The cast matters: std::isalnum is undefined for a negative char, which a byte of UTF-8 text can
// be.
bool IsHostChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.' || c == '_';
}

// "host", "host:port", "[v6]" or "[v6]:port".
bool IsHostAndPort(std::string_view authority) {
    std::string_view host = authority;
    std::string_view port;
    if (host.starts_with('[')) {
        const size_t close = host.find(']');
        // The closing bracket of "[]" is at index 1, so `close < 2` refuses an empty address.
        if (close == host.npos || close < 2) return false;
        const std::string_view inside = host.substr(1, close - 1);
        if (!std::all_of(inside.begin(), inside.end(), [](char c) {
                return std::isxdigit(static_cast<unsigned char>(c)) || c == ':' || c == '.';
            }))
            return false;
        port = host.substr(close + 1);
        if (!port.empty() && !port.starts_with(':')) return false;
    } else {
        const size_t colon = host.find(':');
        // The port keeps its colon for now, so that "host:" (a port without digits, refused below)
        // differs from "host" (no port).
        if (colon != host.npos) port = host.substr(colon);
        host = host.substr(0, colon);
        // "/" is not a host character, so a path or a trailing "/" after the host is refused here.
        if (host.empty() || !std::all_of(host.begin(), host.end(), IsHostChar)) return false;
    }
    if (port.empty()) return true;
    port.remove_prefix(1);  // ':'
    // At most five digits keeps std::stoi within range; the last test then refuses 0 and 65536 to
    // 99999.
    if (port.empty() || port.size() > 5 ||
        !std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    const int number = std::stoi(std::string(port));
    return number >= 1 && number <= 65535;
}

// The name of the UTF-16 form `path` is saved in, or nothing: the INI reader
// takes bytes, so such a file would look as if it had no sections.
std::optional<std::string> Utf16Form(const std::string& path) {
    std::ifstream in(NativePath(path), std::ios::binary);
    char head[2] = {};
    if (!in.read(head, 2)) return std::nullopt;
    const auto byte = [&](int i) { return static_cast<unsigned char>(head[i]); };
    // With or without its byte-order mark: a text of ASCII then begins with a
    // printable byte and a zero byte in one order or the other.
    const auto printable = [&](int i) { return byte(i) >= 0x20 && byte(i) < 0x7F; };
    if ((byte(0) == 0xFF && byte(1) == 0xFE) || (printable(0) && byte(1) == 0))
        return "UTF-16 (リトルエンディアン)";
    if ((byte(0) == 0xFE && byte(1) == 0xFF) || (byte(0) == 0 && printable(1)))
        return "UTF-16 (ビッグエンディアン)";
    return std::nullopt;
}

bool FileExists(const std::string& path) { return KindOfPath(path) == PathKind::RegularFile; }

// The files of `sources` that exist, in order.
std::vector<ConfigSource> PresentSources(const std::vector<ConfigSource>& sources) {
    std::vector<ConfigSource> present;
    for (const ConfigSource& source : sources)
        if (FileExists(source.Path)) present.push_back(source);
    return present;
}

// The refusal of the first file saved as UTF-16, or "".
std::string Utf16Refusal(const std::vector<ConfigSource>& present) {
    for (const ConfigSource& source : present)
        if (const std::optional<std::string> form = Utf16Form(source.Path))
            return "設定ファイル " + source.Path + " は " + *form +
                   " で保存されています。UTF-8 で保存し直してください。";
    return {};
}

// What is wrong with the configured sites, or "".
std::string CheckSites(const Config& config) {
    for (const auto& [key, value] :
         {std::pair<const char*, const std::string&>{"MainSiteBase", config.MainSiteBase},
          {"ClinicSiteBase", config.ClinicSiteBase}}) {
        const std::string why = CheckSiteBase(value);
        if (!why.empty()) return std::string(key) + " の値が正しくありません（" + why + "）。";
    }
    return {};
}

// Takes a relative `caFile` from the folder of the file that names it, and
// checks that it exists; returns an error or "".
std::string ResolveCaFile(const std::vector<ConfigSource>& present, std::string& caFile) {
    if (caFile.empty()) return {};
    // Never the working folder: a relative path is taken from the folder its
    // file names for it.
    if (!IsAbsolutePath(caFile)) {
        for (auto source = present.rbegin(); source != present.rend(); ++source) {
            if (ReadConfigValue({*source}, "Site", "CaFile")) {
                caFile = source->BaseDir + caFile;
                break;
            }
        }
    }
    if (!FileExists(caFile)) return "CaFile の証明書ファイル " + caFile + " が見つかりません。";
    return {};
}

}  // namespace

std::string CheckSiteBase(const std::string& base) {
    static const std::string rule = "http:// または https:// とホスト名のみ、末尾の / なし";
    const std::optional<std::string_view> rest = AfterHttpScheme(base);
    if (!rest || rest->empty() || !IsHostAndPort(*rest)) return rule;
    return {};
}

std::optional<std::string> ReadConfigValue(const std::vector<ConfigSource>& sources,
                                           std::string_view section, std::string_view key) {
    // A value never holds a line end, so this default marks a missing key.
    static constexpr std::string_view missing = "\n";
    // Searched from the last file, so the first hit is the one that wins. A value read as empty is
    // a hit too and hides the one in an earlier file.
    for (auto source = sources.rbegin(); source != sources.rend(); ++source) {
        std::string value = IniFile(source->Path).ReadString(section, key, missing);
        if (value != missing) return value;
    }
    return std::nullopt;
}

PasswordSetting ReadDatabasePassword(const std::vector<ConfigSource>& sources) {
    for (auto source = sources.rbegin(); source != sources.rend(); ++source)
        if (std::optional<std::string> value = ReadConfigValue({*source}, "Database", "Password"))
            return {std::move(*value), source->Path};
    return {};
}

ConfigResult LoadConfig(const std::vector<ConfigSource>& sources) {
    const std::vector<ConfigSource> present = PresentSources(sources);
    if (present.empty())
        return {std::nullopt,
                "設定ファイル " +
                    (sources.empty() ? std::string("config.ini") : sources.front().Path) +
                    " が見つかりません。"};
    if (std::string error = Utf16Refusal(present); !error.empty()) return {std::nullopt, error};

    Config config;
    const auto read = [&present](std::string_view section, std::string_view key) {
        return ReadConfigValue(present, section, key).value_or("");
    };
    config.MainSiteBase = read("Site", "MainSiteBase");
    config.ClinicSiteBase = read("Site", "ClinicSiteBase");
    config.CaFile = read("Site", "CaFile");
    PasswordSetting password = ReadDatabasePassword(present);
    config.DatabasePassword = std::move(password.Password);
    const std::string fallbacks = ReadConfigValue(present, "Postal", "Fallbacks").value_or("1");
    if (fallbacks != "0" && fallbacks != "1")
        return {std::nullopt, "[Postal] Fallbacks の値「" + fallbacks +
                                  "」が正しくありません（0 か 1 を指定してください）。"};
    config.PostalFallbacks = fallbacks == "1";

    if (std::string error = CheckSites(config); !error.empty()) return {std::nullopt, error};
    if (std::string error = ResolveCaFile(present, config.CaFile); !error.empty())
        return {std::nullopt, error};
    // The password itself never appears in a message.
    if (config.DatabasePassword.empty())
        return {std::nullopt, "設定ファイル " +
                                  (password.File.empty() ? present.back().Path : password.File) +
                                  " の [Database] に Password がありません。"};
    return {std::move(config), {}};
}

ConfigResult LoadConfig(const std::string& path) {
    return LoadConfig({{path, path.substr(0, FolderPartLength(path))}});
}

std::optional<ConfigProblem> CheckConfigFiles(const std::vector<ConfigSource>& sources) {
    const std::vector<ConfigSource> present = PresentSources(sources);
    for (const ConfigSource& source : present) {
        if (const std::optional<std::string> form = Utf16Form(source.Path))
            return ConfigProblem{source.Path, 0,
                                 *form + " で保存されています。UTF-8 で保存し直してください。"};
        std::string why;
        if (const int line = IniFile(source.Path).FirstBadLine(why))
            return ConfigProblem{source.Path, line, why};
    }
    // Each site from the last file that names it, as a run reads it.
    for (const char* key : {"MainSiteBase", "ClinicSiteBase"}) {
        for (auto source = present.rbegin(); source != present.rend(); ++source) {
            const std::optional<std::string> value = ReadConfigValue({*source}, "Site", key);
            if (!value) continue;
            const std::string why = CheckSiteBase(*value);
            if (!why.empty())
                return ConfigProblem{
                    source->Path, IniFile(source->Path).LineOf("Site", key),
                    std::string(key) + " の値「" + *value + "」が正しくありません（" + why + "）"};
            break;
        }
    }
    const ConfigResult loaded = LoadConfig(present);
    if (!loaded.Value)
        return ConfigProblem{present.empty() ? std::string() : present.back().Path, 0,
                             loaded.Error};
    return std::nullopt;
}

}  // namespace kel

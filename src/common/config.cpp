#include "common/config.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <optional>

#include "common/paths.h"
#include "common/url.h"
#include "platform/ini_file.h"

namespace kel {

namespace {

bool IsHostChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.' || c == '_';
}

// "host", "host:port", "[v6]" or "[v6]:port".
bool IsHostAndPort(std::string_view authority) {
    std::string_view host = authority;
    std::string_view port;
    if (host.starts_with('[')) {
        const size_t close = host.find(']');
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
        if (colon != host.npos) port = host.substr(colon);
        host = host.substr(0, colon);
        if (host.empty() || !std::all_of(host.begin(), host.end(), IsHostChar)) return false;
    }
    if (port.empty()) return true;
    port.remove_prefix(1);  // ':'
    if (port.empty() || port.size() > 5 ||
        !std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    const int number = std::stoi(std::string(port));
    return number >= 1 && number <= 65535;
}

// The name of the UTF-16 form `path` is saved in, or nothing: the INI reader
// takes bytes, so such a file would look as if it had no sections.
std::optional<std::string> Utf16Form(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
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

bool FileExists(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

std::string CheckSiteBase(const std::string& base) {
    static const std::string rule = "http:// または https:// とホスト名のみ、末尾の / なし";
    const std::optional<std::string_view> rest = AfterHttpScheme(base);
    if (!rest || rest->empty() || !IsHostAndPort(*rest)) return rule;
    return {};
}

ConfigResult LoadConfig(const std::string& path) {
    if (!FileExists(path)) return {std::nullopt, "設定ファイル " + path + " が見つかりません。"};

    if (const std::optional<std::string> form = Utf16Form(path))
        return {std::nullopt, "設定ファイル " + path + " は " + *form +
                                  " で保存されています。UTF-8 で保存し直してください。"};
    const IniFile ini(path);
    Config config;
    config.MainSiteBase = ini.ReadString("Site", "MainSiteBase", "");
    config.ClinicSiteBase = ini.ReadString("Site", "ClinicSiteBase", "");
    config.CaFile = ini.ReadString("Site", "CaFile", "");
    config.DatabasePassword = ini.ReadString("Database", "Password", "");

    for (const auto& [key, value] :
         {std::pair<const char*, const std::string&>{"MainSiteBase", config.MainSiteBase},
          {"ClinicSiteBase", config.ClinicSiteBase}}) {
        const std::string why = CheckSiteBase(value);
        if (!why.empty())
            return {std::nullopt, std::string(key) + " の値が正しくありません（" + why + "）。"};
    }
    if (!config.CaFile.empty()) {
        // Like every other file of the program, a relative path is taken from the
        // executable's folder, never the working folder.
        if (!config.CaFile.starts_with('/')) config.CaFile = ExecutableDir() + config.CaFile;
        if (!FileExists(config.CaFile))
            return {std::nullopt,
                    "CaFile の証明書ファイル " + config.CaFile + " が見つかりません。"};
    }
    // The password itself never appears in a message.
    if (config.DatabasePassword.empty())
        return {std::nullopt, "設定ファイル " + path + " の [Database] に Password がありません。"};
    return {std::move(config), {}};
}

}  // namespace kel

#include "cli/cli_config.h"

#include <cstdio>
#include <filesystem>

#include "postal/postal_lookup.h"

namespace kel::cli {

namespace {

std::optional<Config> Fail(const std::string& message) {
    std::fprintf(stderr, "kelmora-cli: %s\n", message.c_str());
    return std::nullopt;
}

}  // namespace

std::optional<Config> LoadCliConfig(const Options& options, const ProgramPaths& paths) {
    ConfigResult loaded = LoadConfig(paths.ConfigFiles);
    if (!loaded.Value) return Fail(loaded.Error);
    Config config = std::move(*loaded.Value);

    for (const auto& [name, value, target] :
         {std::tuple{"--main-site", &options.MainSite, &config.MainSiteBase},
          std::tuple{"--clinic-site", &options.ClinicSite, &config.ClinicSiteBase}}) {
        if (!*value) continue;
        if (const std::string why = CheckSiteBase(**value); !why.empty())
            return Fail(std::string(name) + " の値「" + **value + "」が正しくありません（" + why +
                        "）。");
        *target = **value;
    }
    if (options.CaFile) {
        std::error_code error;
        if (!std::filesystem::is_regular_file(*options.CaFile, error))
            return Fail("--ca-file の証明書ファイル「" + *options.CaFile + "」が見つかりません。");
        config.CaFile = std::filesystem::absolute(*options.CaFile, error).string();
    }

    if (options.PostalLiteral) config.PostalFallbacks = false;

    const std::string why = CheckPostalDatabase(paths.DatabaseFile, config.DatabasePassword,
                                                PostalBusyTimeout(config.MainSiteBase));
    if (!why.empty()) return Fail(why);
    return config;
}

}  // namespace kel::cli

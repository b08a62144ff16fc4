/*
 * Builds the command line's Config and opens the postal database from it. The files are loaded
 * first, then the options are checked and laid over the loaded values. The database takes its
 * password and matching from the resulting Config, so it can only be opened afterwards.
 */
#include "cli/cli_config.h"

#include <filesystem>

#include "platform/console.h"
#include "platform/native_path.h"

namespace kel::cli {

namespace {

// The fixed false lets a caller report and fail in one return statement.
bool Fail(std::FILE* err, const std::string& message) {
    WriteText(err, "kelmora-cli: " + message + "\n");
    return false;
}

}  // namespace

bool ApplyCliConfig(const Options& options, Config& config, std::FILE* err) {
    // Each row pairs an option with the setting it replaces. If the second row fails, the first
    // may already be written; LoadCliConfig then drops the whole Config.
    for (const auto& [name, value, target] :
         {std::tuple{"--main-site", &options.MainSite, &config.MainSiteBase},
          std::tuple{"--clinic-site", &options.ClinicSite, &config.ClinicSiteBase}}) {
        if (!*value) continue;
        if (const std::string why = CheckSiteBase(**value); !why.empty())
            return Fail(err, std::string(name) + " の値「" + **value + "」が正しくありません（" +
                                 why + "）。");
        *target = **value;
    }
    if (options.CaFile) {
        std::error_code error;
        if (!std::filesystem::is_regular_file(NativePath(*options.CaFile), error))
            return Fail(err,
                        "--ca-file の証明書ファイル「" + *options.CaFile + "」が見つかりません。");
        // An absolute path still names the same file if the working directory changes later.
        config.CaFile = Utf8Path(std::filesystem::absolute(NativePath(*options.CaFile), error));
    }

    // The option can only switch the fallbacks off; without it the value from the files stands.
    if (options.PostalLiteral) config.PostalFallbacks = false;
    return true;
}

std::unique_ptr<PostalDatabase> OpenCliPostalDatabase(const ProgramPaths& paths,
                                                      const Config& config, const TestWaits& waits,
                                                      std::FILE* err) {
    auto postal = std::make_unique<PostalDatabase>(paths.DatabaseFile, config.DatabasePassword,
                                                   PostalBusyTimeout(config.MainSiteBase, waits));
    postal->SetMatching(PostalMatchingFor(config));
    if (const std::string why = postal->Open(); !why.empty()) {
        Fail(err, why);
        return nullptr;
    }
    return postal;
}

std::optional<Config> LoadCliConfig(const Options& options, const ProgramPaths& paths,
                                    std::FILE* err) {
    ConfigResult loaded = LoadConfig(paths.ConfigFiles);
    if (!loaded.Value) {
        Fail(err, loaded.Error);
        return std::nullopt;
    }
    if (!ApplyCliConfig(options, *loaded.Value, err)) return std::nullopt;
    return std::move(loaded.Value);
}

}  // namespace kel::cli

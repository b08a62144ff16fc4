// kelmora-cli: the command-line front end over the harvest engine.
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "cli/cli_options.h"
#include "cli/extract_command.h"
#include "cli/harvest_command.h"
#include "cli/postal_command.h"
#include "common/paths.h"
#include "common/version.h"
#include "platform/stop_signals.h"

int main(int argc, char** argv) {
    using namespace kel::cli;
    using kel::ExitCode;
    kel::BlockStopSignals();
    const ParsedOptions parsed = ParseOptions(std::vector<std::string>(argv + 1, argv + argc));
    if (!parsed.Value) {
        std::fprintf(stderr, "kelmora-cli: %s\n\n%s", parsed.Error.c_str(), UsageText());
        return static_cast<int>(ExitCode::Usage);
    }
    const Options& options = *parsed.Value;
    if (options.Kind != Command::Harvest) kel::UnblockStopSignals();
    try {
        if (options.Kind == Command::Help) {
            std::fputs(UsageText(), stdout);
            return 0;
        }
        if (options.Kind == Command::Version) {
            const kel::ProgramPaths paths = kel::DecidePaths(kel::ReadPathEnvironment());
            std::fputs(kel::VersionText("kelmora-cli", paths.Licences).c_str(), stdout);
            return 0;
        }
        const kel::ProgramPaths paths = kel::StartupPaths();
        if (!paths.Error.empty()) {
            std::fprintf(stderr, "kelmora-cli: %s\n", paths.Error.c_str());
            return static_cast<int>(ExitCode::Usage);
        }
        switch (options.Kind) {
            case Command::Harvest:
                return static_cast<int>(RunHarvestCommand(options, paths));
            case Command::Postal:
                return static_cast<int>(RunPostalCommand(options, paths));
            case Command::Extract:
                return static_cast<int>(RunExtractCommand(options, paths));
            case Command::Help:
            case Command::Version:
                break;
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "kelmora-cli: 予期しないエラーが発生しました。\n%s\n", error.what());
    }
    return static_cast<int>(ExitCode::RunFailed);
}

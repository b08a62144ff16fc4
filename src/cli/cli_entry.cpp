/*
 * Parses the arguments, runs one command and turns its result into the exit code. Help, version
 * and comparison return before the start-up paths are checked; harvest, postal and extract go on
 * only when those paths carry no error. Bad arguments and path errors both end with the Usage
 * code.
 */
#include "cli/cli_entry.h"

#include <cstdio>
#include <exception>

#include "cli/cli_options.h"
#include "cli/compare_command.h"
#include "cli/extract_command.h"
#include "cli/harvest_command.h"
#include "cli/postal_command.h"
#include "common/paths.h"
#include "common/version.h"
#include "platform/console.h"
#include "platform/stop_signals.h"

namespace kel::cli {

int RunCli(const std::vector<std::string>& args, CliStreams streams) {
    const ParsedOptions parsed = ParseOptions(args);
    if (!parsed.Value) {
        WriteText(streams.Err, "kelmora-cli: " + parsed.Error + "\n\n" + UsageText());
        return static_cast<int>(ExitCode::Usage);
    }
    Options options = *parsed.Value;
    // The test waits are read here alone and handed to the engine with the options.
    options.Waits = TestWaits::FromEnvironment();
    // This comes before any command's work, so a long comparison or extraction can be ended from
    // its start.
    if (options.Kind != Command::Harvest) UnblockStopSignals();
    try {
        if (options.Kind == Command::Help) {
            WriteText(streams.Out, UsageText());
            return 0;
        }
        if (options.Kind == Command::Version) {
            // The Error member of these paths is not looked at, so a path problem does not keep
            // the version text from being printed.
            const ProgramPaths paths = DecidePaths(ReadPathEnvironment());
            WriteText(streams.Out, VersionText("kelmora-cli", paths.Licences));
            return 0;
        }
        // Two lists compared need neither the data folder nor the configuration.
        if (options.Kind == Command::Compare)
            return static_cast<int>(RunCompareCommand(options, streams));
        const ProgramPaths paths = StartupPaths();
        if (!paths.Error.empty()) {
            WriteText(streams.Err, "kelmora-cli: " + paths.Error + "\n");
            return static_cast<int>(ExitCode::Usage);
        }
        switch (options.Kind) {
            case Command::Harvest:
                return static_cast<int>(RunHarvestCommand(options, paths, streams));
            case Command::Postal:
                return static_cast<int>(RunPostalCommand(options, paths, streams));
            case Command::Extract:
                return static_cast<int>(RunExtractCommand(options, paths, streams));
            // These three returned above and are listed only to make the switch complete. Should
            // one get here, it would leave the switch and end as RunFailed.
            case Command::Compare:
            case Command::Help:
            case Command::Version:
                break;
        }
    } catch (const std::exception& error) {
        // After the message, control falls out of the handler to the RunFailed return below.
        WriteText(streams.Err, std::string("kelmora-cli: 予期しないエラーが発生しました。\n") +
                                   error.what() + "\n");
    }
    return static_cast<int>(ExitCode::RunFailed);
}

}  // namespace kel::cli

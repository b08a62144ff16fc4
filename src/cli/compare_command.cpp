#include "cli/compare_command.h"

#include <cstdio>

#include "harvest/list_compare.h"
#include "harvest/selection_lists.h"

namespace kel::cli {

ExitCode RunCompareCommand(const Options& options, CliStreams streams) {
    const std::string changesPath = WithCsvExtension(options.Output);
    ComparedLists counts;
    if (const std::optional<RunRefusal> refused = CompareListFiles(
            options.CompareFiles[0], options.CompareFiles[1], changesPath, counts)) {
        switch (refused->Reason) {
            case RunRefusal::Kind::OutputUnusable:
                std::fprintf(streams.Err, "%s\n", refused->Text.c_str());
                return ExitCode::OutputFile;
            case RunRefusal::Kind::PreviousBusy:
                std::fprintf(streams.Err, "%s\n", refused->Text.c_str());
                return ExitCode::RunFailed;
            default:
                std::fprintf(streams.Err, "%s\nファイルは変更していません。\n",
                             refused->Text.c_str());
                return ExitCode::Usage;
        }
    }
    std::fputs(ComparedListsText(counts, changesPath).c_str(), streams.Err);
    return ExitCode::RecordsWritten;
}

}  // namespace kel::cli

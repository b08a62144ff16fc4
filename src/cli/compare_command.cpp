#include "cli/compare_command.h"

#include <cstdio>

#include "harvest/output/list_compare.h"
#include "harvest/run/selection_lists.h"
#include "platform/console.h"

namespace kel::cli {

ExitCode RunCompareCommand(const Options& options, CliStreams streams) {
    const std::string changesPath = WithCsvExtension(options.Output);
    ComparedLists counts;
    if (const std::optional<RunRefusal> refused = CompareListFiles(
            options.CompareFiles[0], options.CompareFiles[1], changesPath, counts)) {
        switch (refused->Reason) {
            case RunRefusal::Kind::OutputUnusable:
                WriteText(streams.Err, refused->Text + "\n");
                return ExitCode::OutputFile;
            case RunRefusal::Kind::PreviousBusy:
                WriteText(streams.Err, refused->Text + "\n");
                return ExitCode::RunFailed;
            default:
                WriteText(streams.Err, refused->Text + "\nファイルは変更していません。\n");
                return ExitCode::Usage;
        }
    }
    WriteText(streams.Err, ComparedListsText(counts, changesPath));
    return ExitCode::RecordsWritten;
}

}  // namespace kel::cli

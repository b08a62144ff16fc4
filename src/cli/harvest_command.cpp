#include "cli/harvest_command.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "cli/cli_config.h"
#include "cli/cli_front_end.h"
#include "cli/item_lists.h"
#include "cli/stop_signals.h"
#include "harvest/run_report.h"
#include "harvest/selection_lists.h"

namespace kel::cli {

namespace {

// Prints `text` as one message on standard error (line ends as a terminal
// wants them) and gives back `exitCode`.
ExitCode Message(ExitCode exitCode, std::string text) {
    for (std::size_t at; (at = text.find("\r\n")) != std::string::npos;) text.erase(at, 1);
    std::fprintf(stderr, "%s\n", text.c_str());
    return exitCode;
}

// Record lines in the finished file: every line but the header.
long RecordLines(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const long lines = std::count(std::istreambuf_iterator<char>(in), {}, '\n');
    return lines > 0 ? lines - 1 : 0;
}

// The end of the run, told as the window tells it, with where the file is.
ExitCode ReportEnd(const CliFrontEnd& front, const RunState& state, const std::string& outputPath) {
    const RunOutcome outcome = OutcomeOfRun(state.Outcome, front.RunError, front.HarvestResult);
    std::string text = EndMessage(outcome, front.RunErrorText);
    // The file is counted only when it was written: after an error it may not be a file.
    if (outcome == RunOutcome::Cancelled)
        text += std::to_string(RecordLines(outputPath)) + "件の店舗情報を " + outputPath +
                " に保存しました。";
    else if (outcome == RunOutcome::Normal)
        text +=
            std::to_string(RecordLines(outputPath)) + "件を " + outputPath + " に保存しました。";
    return Message(ExitCodeFor(outcome), text);
}

}  // namespace

ExitCode RunHarvestCommand(const Options& options, const ProgramPaths& paths) {
    const CheckedItems categories =
        ParseItemList(options.Categories, CategoryNames, "美容サロン分類");
    if (!categories.Error.empty()) return Message(ExitCode::Usage, categories.Error);
    const CheckedItems areas = options.AreaMode > 0
                                   ? ParseItemList(options.Areas, RegionItemNames, "エリア")
                                   : ParseItemList(options.Areas, PrefectureNames, "エリア");
    if (!areas.Error.empty()) return Message(ExitCode::Usage, areas.Error);

    const std::optional<Config> config = LoadCliConfig(options, paths);
    if (!config) return ExitCode::Usage;
    PostalDatabase postal(paths.DatabaseFile, config->DatabasePassword);

    Selection selection;
    selection.CategoryChecked = categories.Checked;
    selection.AreaChecked = areas.Checked;
    selection.AreaItems = AreaItemsForMode(options.AreaMode);
    selection.AreaMode = options.AreaMode;
    selection.AllPages = options.AllPages;
    if (options.MaxPages) selection.MaxPages = *options.MaxPages;

    RunSetup setup;
    setup.Sites = *config;
    setup.OutputPath = WithCsvExtension(options.Output);
    setup.PageFilePath = paths.PageFile;
    setup.RunLockPath = paths.RunLockFile;
    setup.Postal = &postal;

    RunState state;
    CliFrontEnd front(state, stderr);
    {
        StopSignals signals([&front] { front.RequestCancel(); });
        TMyThread worker(front, state, std::move(selection), setup);
        state.Outcome = RunOutcome::Normal;
        front.Running = true;  // a stop request from now on stops the run
        worker.Start();
        front.RunMainLoop(worker);
        worker.WaitFor();
    }
    return ReportEnd(front, state, setup.OutputPath);
}

}  // namespace kel::cli

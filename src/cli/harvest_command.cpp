#include "cli/harvest_command.h"

#include <chrono>
#include <cstdio>
#include <optional>

#include "cli/cli_config.h"
#include "cli/cli_front_end.h"
#include "cli/item_lists.h"
#include "cli/run_summary.h"
#include "harvest/run/run_preparation.h"
#include "harvest/run/run_report.h"
#include "harvest/run/selection_lists.h"
#include "platform/console.h"
#include "platform/stop_signals.h"

namespace kel::cli {

namespace {

// Prints `text` as one message on `err`, the program's standard error (line
// ends as a terminal wants them), and gives back `exitCode`.
ExitCode Message(std::FILE* err, ExitCode exitCode, std::string text) {
    for (std::size_t at; (at = text.find("\r\n")) != std::string::npos;) text.erase(at, 1);
    WriteText(err, text + "\n");
    return exitCode;
}

// The end of the run, told as the window tells it, with how many salons the
// file holds and where it is.
ExitCode ReportEnd(std::FILE* err, const RunResult& result, RunOutcome requested,
                   const std::string& outputPath) {
    const RunOutcome outcome = OutcomeOfRun(requested, result);
    std::string text = EndMessage(outcome, result.ErrorText);
    const std::string saved = std::to_string(result.Counts.RecordsInFile()) + "件の店舗情報を " +
                              outputPath + " に保存しました。";
    const std::string resume =
        "\n続きから取得するには、同じ指定に --resume を付けて実行してください。";
    if (outcome == RunOutcome::Normal) text += saved;
    if (outcome == RunOutcome::Cancelled) text += saved + resume;
    if (outcome == RunOutcome::SiteUnreachable) text += "\n" + saved + resume;
    if (outcome == RunOutcome::PagesMissing)
        text +=
            "\n" + saved +
            "\nファイルにない店舗は、後で同じ指定に --resume を付けて実行すると取得し直せます。";
    return Message(err, ExitCodeFor(outcome), text);
}

// The message and exit code of a run refused before it started.
ExitCode Refused(std::FILE* err, const RunRefusal& refused, const std::string& outputPath) {
    switch (refused.Reason) {
        case RunRefusal::Kind::Config:
            WriteText(err, "kelmora-cli: " + refused.Text + "\n");
            return ExitCode::Usage;
        case RunRefusal::Kind::DataFolder:
        case RunRefusal::Kind::OutputBusy:
            return Message(err, ExitCode::RunFailed, refused.Text);
        case RunRefusal::Kind::OutputNotAFile:
        case RunRefusal::Kind::OutputUnusable:
            return Message(err, ExitCode::OutputFile, refused.Text);
        case RunRefusal::Kind::PreviousBusy:
            return Message(err, ExitCode::RunFailed, refused.Text);
        case RunRefusal::Kind::Previous:
            return Message(err, ExitCode::Usage, refused.Text + "\nファイルは変更していません。");
        case RunRefusal::Kind::Resume:
            break;
    }
    return Message(err, ExitCode::Usage,
                   "「" + outputPath + "」の続きから取得できません。" + refused.Text +
                       "\nファイルは変更していません。別のファイルを指定するか、--resume "
                       "を付けずに実行してください。");
}

// The selection the options name, or none when an item list is wrong (said on `err`).
std::optional<Selection> SelectionOf(const Options& options, std::FILE* err) {
    const CheckedItems categories =
        ParseItemList(options.Categories, CategoryNames, "美容サロン分類");
    if (!categories.Error.empty()) {
        Message(err, ExitCode::Usage, categories.Error);
        return std::nullopt;
    }
    const CheckedItems areas = options.Mode == AreaMode::NewListings
                                   ? ParseItemList(options.Areas, RegionItemNames, "エリア")
                                   : ParseItemList(options.Areas, PrefectureNames, "エリア");
    if (!areas.Error.empty()) {
        Message(err, ExitCode::Usage, areas.Error);
        return std::nullopt;
    }
    Selection selection;
    selection.CategoryChecked = categories.Checked;
    selection.AreaChecked = areas.Checked;
    selection.AreaItems = AreaItemsForMode(options.Mode);
    selection.Mode = options.Mode;
    selection.AllPages = options.AllPages;
    if (options.MaxPages) selection.MaxPages = *options.MaxPages;
    return selection;
}

// Runs the harvest with Ctrl+C and SIGTERM as its cancel, then tells its end
// and its summary.
ExitCode RunAndReport(Selection selection, RunSetup setup, const std::string& outputPath,
                      std::chrono::steady_clock::time_point started, std::FILE* err) {
    RunState state;
    CliFrontEnd front(state, err, setup.Time);
    {
        StopSignals signals([&front] { front.RequestCancel(); });
        HarvestWorker worker(front, state, std::move(selection), std::move(setup));
        worker.Start();
        front.RunMainLoop(worker);
        worker.Join();
    }
    const RunResult& result = front.Result();
    const ExitCode exitCode = ReportEnd(err, result, front.Requested(), outputPath);
    WriteText(err,
              RunSummary(result.Counts, outputPath, std::chrono::steady_clock::now() - started));
    return exitCode;
}

}  // namespace

ExitCode RunHarvestCommand(const Options& options, const ProgramPaths& paths, CliStreams streams) {
    std::optional<Selection> selection = SelectionOf(options, streams.Err);
    if (!selection) return ExitCode::Usage;

    const std::string outputPath = WithCsvExtension(options.Output);
    RunPreparation preparation(paths.PageFile, paths.RunLockFile);
    if (const std::optional<RunRefusal> refused = preparation.ReadConfig(paths.ConfigFiles))
        return Refused(streams.Err, *refused, outputPath);
    Config& config = preparation.Sites();
    if (!ApplyCliConfig(options, config, streams.Err)) return ExitCode::Usage;
    const std::unique_ptr<PostalDatabase> postal =
        OpenCliPostalDatabase(paths, config, options.Waits, streams.Err);
    if (!postal) return ExitCode::Usage;

    const auto started = std::chrono::steady_clock::now();
    if (const std::optional<RunRefusal> refused = preparation.TakeDataFolder())
        return Refused(streams.Err, *refused, outputPath);
    if (!options.Previous.empty())
        if (const std::optional<RunRefusal> refused =
                preparation.TakePrevious(options.Previous, outputPath, options.Encoding))
            return Refused(streams.Err, *refused, outputPath);
    if (const std::optional<RunRefusal> refused =
            preparation.TakeOutput(outputPath, options.Resume, options.Encoding))
        return Refused(streams.Err, *refused, outputPath);
    RunSetup setup = preparation.TakeSetup();
    setup.Postal = postal.get();
    setup.Time.Waits = options.Waits;
    return RunAndReport(std::move(*selection), std::move(setup), outputPath, started, streams.Err);
}

}  // namespace kel::cli

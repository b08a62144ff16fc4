#include "cli/harvest_command.h"

#include <chrono>
#include <cstdio>
#include <memory>

#include "cli/cli_config.h"
#include "cli/cli_front_end.h"
#include "cli/item_lists.h"
#include "cli/run_summary.h"
#include "harvest/existing_output.h"
#include "harvest/output_path.h"
#include "harvest/run_lock.h"
#include "harvest/run_report.h"
#include "harvest/selection_lists.h"
#include "platform/file_system.h"
#include "platform/stop_signals.h"

namespace kel::cli {

namespace {

// Prints `text` as one message on standard error (line ends as a terminal
// wants them) and gives back `exitCode`.
ExitCode Message(ExitCode exitCode, std::string text) {
    for (std::size_t at; (at = text.find("\r\n")) != std::string::npos;) text.erase(at, 1);
    std::fprintf(stderr, "%s\n", text.c_str());
    return exitCode;
}

// The end of the run, told as the window tells it, with how many salons the
// file holds and where it is.
ExitCode ReportEnd(const RunResult& result, const RunState& state, const std::string& outputPath) {
    const RunOutcome outcome = OutcomeOfRun(state.Outcome, result);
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
    return Message(ExitCodeFor(outcome), text);
}

// The file an earlier run left, when the run is to carry on from it; an error
// (UTF-8) when the file is not one this program can carry on from.
std::string PrepareResume(const std::string& outputPath, std::optional<TextEncoding> asked,
                          RunSetup& setup) {
    auto existing = std::make_shared<ExistingOutput>(ReadExistingOutput(outputPath));
    std::string problem = existing->Problem;
    switch (existing->Status) {
        case ExistingOutput::Kind::Missing:
            return {};
        case ExistingOutput::Kind::Resumable:
            if (const auto encoding = ResumeEncoding(*existing, asked, problem)) {
                setup.Encoding = *encoding;
                setup.Resume = std::move(existing);
                return {};
            }
            break;
        case ExistingOutput::Kind::Refused:
            break;
    }
    return "「" + outputPath + "」の続きから取得できません。" + problem +
           "\nファイルは変更していません。別のファイルを指定するか、--resume "
           "を付けずに実行してください。";
}

}  // namespace

ExitCode RunHarvestCommand(const Options& options, const ProgramPaths& paths) {
    const CheckedItems categories =
        ParseItemList(options.Categories, CategoryNames, "美容サロン分類");
    if (!categories.Error.empty()) return Message(ExitCode::Usage, categories.Error);
    const CheckedItems areas = options.Mode == AreaMode::NewListings
                                   ? ParseItemList(options.Areas, RegionItemNames, "エリア")
                                   : ParseItemList(options.Areas, PrefectureNames, "エリア");
    if (!areas.Error.empty()) return Message(ExitCode::Usage, areas.Error);

    const std::optional<Config> config = LoadCliConfig(options, paths);
    if (!config) return ExitCode::Usage;
    PostalDatabase postal(paths.DatabaseFile, config->DatabasePassword);
    postal.SetMatching(PostalMatchingFor(*config));

    Selection selection;
    selection.CategoryChecked = categories.Checked;
    selection.AreaChecked = areas.Checked;
    selection.AreaItems = AreaItemsForMode(options.Mode);
    selection.Mode = options.Mode;
    selection.AllPages = options.AllPages;
    if (options.MaxPages) selection.MaxPages = *options.MaxPages;

    const auto started = std::chrono::steady_clock::now();
    const std::string outputPath = WithCsvExtension(options.Output);
    RunSetup setup;
    setup.Sites = *config;
    setup.OutputPath = outputPath;
    // Opening a named pipe would wait for a reader, and a device or folder is no
    // CSV file: only a regular file is replaced. A path that cannot even be
    // looked up says why.
    int pathError = 0;
    switch (KindOfPath(setup.OutputPath, &pathError)) {
        case PathKind::Other:
            return Message(ExitCode::OutputFile,
                           "出力ファイル「" + setup.OutputPath +
                               "」を開けませんでした。\n"
                               "名前付きパイプやフォルダーなどで、通常のファイルではありません。"
                               "別のファイル名を指定してください。");
        case PathKind::Unreachable:
            return Message(ExitCode::OutputFile, OutputUnusableText(setup.OutputPath, pathError));
        case PathKind::Missing:
        case PathKind::RegularFile:
            break;
    }
    setup.PageFilePath = paths.PageFile;
    setup.RunLockPath = paths.RunLockFile;
    setup.Postal = &postal;
    setup.Encoding = options.Encoding.value_or(TextEncoding::Cp932);
    // Nothing looks at the output before the data folder is this run's.
    std::string refusal;
    setup.RunLock = TakeRunLock(setup.RunLockPath, setup.PageFilePath, refusal);
    if (!setup.RunLock) return Message(ExitCode::RunFailed, refusal);
    // Nor before the file is this run's alone.
    RunOutcome refusedAs = RunOutcome::RunFailed;
    setup.OutputLock = TakeOutputLock(outputPath, refusal, refusedAs);
    if (!setup.OutputLock) return Message(ExitCodeFor(refusedAs), refusal);
    if (options.Resume)
        if (const std::string refused = PrepareResume(outputPath, options.Encoding, setup);
            !refused.empty())
            return Message(ExitCode::Usage, refused);

    RunState state;
    CliFrontEnd front(state, stderr);
    {
        StopSignals signals([&front] { front.RequestCancel(); });
        HarvestWorker worker(front, state, std::move(selection), std::move(setup));
        state.Outcome = RunOutcome::Normal;
        worker.start();
        front.RunMainLoop(worker);
        worker.join();
    }
    const RunResult& result = front.Result();
    const ExitCode exitCode = ReportEnd(result, state, outputPath);
    std::fputs(
        RunSummary(result.Counts, outputPath, std::chrono::steady_clock::now() - started).c_str(),
        stderr);
    return exitCode;
}

}  // namespace kel::cli

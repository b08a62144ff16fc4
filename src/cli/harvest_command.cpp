#include "cli/harvest_command.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "cli/cli_config.h"
#include "cli/cli_front_end.h"
#include "cli/item_lists.h"
#include "cli/stop_signals.h"
#include "harvest/selection_lists.h"

namespace kel::cli {

namespace {

int Message(int exitCode, const std::string& text) {
    std::fprintf(stderr, "%s\n", text.c_str());
    return exitCode;
}

// Record lines in the finished file: every line but the header.
long RecordLines(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const long lines = std::count(std::istreambuf_iterator<char>(in), {}, '\n');
    return lines > 0 ? lines - 1 : 0;
}

// The end of the run, as the window reports it, and the exit code.
int ReportEnd(const CliFrontEnd& front, const RunState& state, const std::string& outputPath) {
    if (front.RunError == roOutputFileError) return Message(exOutputFile, front.RunErrorText);
    if (front.RunError != 0) return Message(exRunFailed, front.RunErrorText);
    if (state.Outcome == roCancelled)
        return Message(exCancelled, "取得処理を中断しました。" +
                                        std::to_string(RecordLines(outputPath)) +
                                        "件の店舗情報を " + outputPath + " に保存しました。");
    if (front.HarvestResult == roSiteUnreachable)
        return Message(exUnreachable,
                       "サイトへのアクセスができませんでした。\n"
                       "しばらく時間を置いてから再度実行してください。");
    if (front.HarvestResult == 0)
        return Message(exNothingFound, "該当する店舗情報は見つかりませんでした。");
    return Message(exRecordsWritten, "店舗情報の取得が完了しました。" +
                                         std::to_string(RecordLines(outputPath)) + "件を " +
                                         outputPath + " に保存しました。");
}

}  // namespace

int RunHarvestCommand(const Options& options, const ProgramPaths& paths) {
    const CheckedItems categories =
        ParseItemList(options.Categories, CategoryNames, "美容サロン分類");
    if (!categories.Error.empty()) return Message(exUsage, categories.Error);
    const CheckedItems areas = options.AreaMode > 0
                                   ? ParseItemList(options.Areas, RegionItemNames, "エリア")
                                   : ParseItemList(options.Areas, PrefectureNames, "エリア");
    if (!areas.Error.empty()) return Message(exUsage, areas.Error);

    const std::optional<Config> config = LoadCliConfig(options, paths);
    if (!config) return exUsage;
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
        state.Outcome = roNormal;
        front.Running = true;  // a stop request from now on stops the run
        worker.Start();
        front.RunMainLoop(worker);
        worker.WaitFor();
    }
    return ReportEnd(front, state, setup.OutputPath);
}

}  // namespace kel::cli

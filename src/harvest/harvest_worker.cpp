#include "harvest/harvest_worker.h"

#include <cerrno>
#include <filesystem>
#include <new>
#include <stdexcept>
#include <vector>

#include "common/download_retry.h"
#include "harvest/harvesters.h"
#include "harvest/listing_steps.h"
#include "harvest/run_lock.h"
#include "platform/file_lock.h"
#include "platform/file_system.h"

namespace kel {

namespace {

std::shared_ptr<PageSource> MakePageSource(const RunSetup& setup,
                                           const std::atomic<bool>& terminated,
                                           PageStop& pageStop) {
    if (setup.Pages) return setup.Pages;
    DownloadOptions options;
    options.CaFile = setup.Sites.CaFile;
    options.Stop = &terminated;
    return std::make_shared<NetworkPageSource>(setup.PageFilePath, options, &pageStop);
}

std::vector<int> CheckedIndexes(const std::vector<bool>& checked) {
    std::vector<int> indexes;
    for (std::size_t i = 0; i < checked.size(); ++i)
        if (checked[i]) indexes.push_back(static_cast<int>(i));
    return indexes;
}

// Plain Japanese for an error that stopped the run part-way.
std::string RunFailureText(const RunSetup& setup, RunOutcome& runError) {
    const char* const kept = "それまでに取得した店舗情報はファイルに保存されています。";
    try {
        throw;
    } catch (const PageFileError& e) {
        // A full disk that also holds the output file is the output's fault too.
        runError = OnSameFileSystem(e.Path(), setup.OutputPath) && e.Error() != EACCES &&
                           e.Error() != EPERM
                       ? RunOutcome::OutputFileError
                       : RunOutcome::RunFailed;
        return "ページの一時ファイルを保存するフォルダー「" + FolderOf(e.Path()) +
               "」に書き込めないため、取得処理を中止しました。\n" + FileErrorText(e.Error()) +
               "\n" + kept;
    } catch (const OutputFileError&) {
        runError = RunOutcome::OutputFileError;
        return std::string(
                   "出力ファイルへの書き込みに失敗したため、取得処理を中止しました。\n"
                   "ディスクの空き容量を確認してください。\n") +
               kept;
    } catch (const CertificateError& e) {
        runError = RunOutcome::RunFailed;
        return std::string(e.what()) + "\n取得処理を中止しました。\n" + kept;
    } catch (const PostalDatabaseError& e) {
        runError = RunOutcome::RunFailed;
        return std::string(
                   "郵便番号データベースを読み込めなかったため、取得処理を中止しました。\n") +
               e.what() + "\n" + kept;
    } catch (const std::bad_alloc&) {
        runError = RunOutcome::RunFailed;
        return std::string("メモリが不足したため、取得処理を中止しました。\n") + kept;
    } catch (const std::exception& e) {
        runError = RunOutcome::RunFailed;
        return std::string("予期しないエラーのため、取得処理を中止しました。\n") + e.what() + "\n" +
               kept;
    } catch (...) {
        runError = RunOutcome::RunFailed;
        return std::string("予期しないエラーのため、取得処理を中止しました。\n") + kept;
    }
}

}  // namespace

HarvestWorker::HarvestWorker(FrontEnd& frontEnd, RunState& state, Selection selection,
                             RunSetup setup)
    : WorkerThread(frontEnd),
      frontEnd_(frontEnd),
      state_(state),
      selection_(std::move(selection)),
      setup_(std::move(setup)),
      pageStop_(TerminatedFlag(), setup_.PageStopGrace),
      pages_(MakePageSource(setup_, TerminatedFlag(), pageStop_)),
      report_(FailureReportPath(setup_.OutputPath)),
      runPages_(*pages_, state_, selection_.AreaMode, report_,
                {[this] { Synchronize(&FrontEnd::ShowProgressStatus); },
                 [this] {
                     gaveUp_ = true;
                     Terminate();
                 },
                 [this](std::chrono::milliseconds step) {
                     return setup_.CoolDownWait ? setup_.CoolDownWait(step, TerminatedFlag())
                                                : WaitUnlessStopped(step, &TerminatedFlag());
                 }}),
      extraction_{pageStop_, runPages_, *setup_.Postal} {}

HarvestWorker::~HarvestWorker() {
    Terminate();
    WaitFor();
}

bool HarvestWorker::AlreadyInFile(const std::string& url) const {
    return setup_.Resume && setup_.Resume->DoneUrls.contains(url);
}

void HarvestWorker::Synchronize(void (FrontEnd::*routine)()) {
    WorkerThread::Synchronize([this, routine] { (frontEnd_.*routine)(); });
}

void HarvestWorker::NoteRetry(RetryPoint point) {
    if (!secondTry_) retries_.push_back(std::move(point));
}

void HarvestWorker::Execute() {
    frontEnd_.Running = true;
    frontEnd_.HarvestResult = HarvestState::NothingYet;
    frontEnd_.RunError = RunOutcome::Normal;
    frontEnd_.RunErrorText.clear();
    frontEnd_.Counts = {};

    // Every page passes through the one page file: a second run over the same
    // data folder (another window or command line) would read this run's pages.
    std::string refusal;
    if (!setup_.RunLock)
        setup_.RunLock = TakeRunLock(setup_.RunLockPath, setup_.PageFilePath, refusal);
    if (!setup_.RunLock) {
        frontEnd_.RunErrorText = refusal;
        frontEnd_.RunError = RunOutcome::RunFailed;
    } else {
        // Whatever escapes the harvest ends the run, never the program: the file
        // keeps every line written so far and the front end still hears of the end.
        try {
            RunHarvest();
        } catch (...) {
            RunOutcome runError = RunOutcome::RunFailed;
            frontEnd_.RunErrorText = RunFailureText(setup_, runError);
            frontEnd_.RunError = runError;
        }
        RunCounts& counts = frontEnd_.Counts;
        counts.RecordsWritten = state_.OutputFile.LinesWritten() - (headerWritten_ ? 1 : 0);
        state_.OutputFile.Close();
        report_.Finish();
        counts.FailedPages = report_.Count();
        if (report_.Exists()) counts.ReportPath = report_.Path();
        counts.ReportWritten = report_.AllWritten();
        // A portal that stopped answering ends the run as unreachable, whatever
        // was written before.
        if (gaveUp_) frontEnd_.HarvestResult = HarvestState::SiteUnreachable;

        std::error_code ignored;
        std::filesystem::remove(setup_.PageFilePath, ignored);
    }
    // The data folder is free for the next run as soon as this one has ended.
    setup_.RunLock.reset();

    frontEnd_.Running = false;
    Terminate();
    Synchronize(&FrontEnd::EndRunOnMainThread);
}

// Opens the output: appended to when the run carries on from a file of ours,
// otherwise created afresh with the header line.
bool HarvestWorker::OpenOutput() {
    RunCounts& counts = frontEnd_.Counts;
    if (setup_.Resume && setup_.Resume->HasHeader) {
        counts.RecordsBefore = setup_.Resume->Records;
        return state_.OutputFile.OpenForAppend(setup_.OutputPath, setup_.Resume->WholeSize);
    }
    if (!state_.OutputFile.Open(setup_.OutputPath)) return false;
    if (!state_.OutputFile.WriteLine(CsvHeaderLine()))
        throw OutputFileError("the header line could not be written");
    headerWritten_ = true;
    return true;
}

void HarvestWorker::RunHarvest() {
    // The report is touched only once the output is open: a run refused for its
    // output leaves an earlier run's report as it was.
    if (!OpenOutput()) {
        frontEnd_.RunErrorText =
            "出力ファイル「" + setup_.OutputPath +
            "」を開けませんでした。\n"
            "保存先のフォルダーが存在し、書き込みできることを確認してください。";
        frontEnd_.RunError = RunOutcome::OutputFileError;
        return;
    }
    // A run carried on from its file keeps the earlier report's pages it does not
    // read again; a run written afresh speaks of itself only.
    if (headerWritten_)
        report_.StartAfresh();
    else
        report_.CarryOn();

    const std::vector<int> categories = CheckedIndexes(selection_.CategoryChecked);
    const std::vector<int> areas = CheckedIndexes(selection_.AreaChecked);
    if (!categories.empty() && !areas.empty()) {
        state_.ProgressTotal = static_cast<int>(categories.size() * areas.size());
        Synchronize(&FrontEnd::ResetProgress);
        for (int category : categories) {
            state_.CategoryIndex = category;
            for (int area : areas) {
                state_.AreaIndex = area;
                // The front end names the pair from its start on, not the pair before.
                BeginPair(*this);
                Synchronize(&FrontEnd::StepProgress);
                HarvestPair(*this);
                if (Terminated()) break;
            }
            if (Terminated()) break;
        }
    }
    if (!Terminated()) {
        secondTry_ = true;
        RunSecondTry(*this, std::move(retries_));
    }
    if (!state_.OutputFile.Close()) throw OutputFileError("the output file could not be closed");
}

}  // namespace kel

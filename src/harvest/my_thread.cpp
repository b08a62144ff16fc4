/*
 * Runs one harvest on its own thread, from taking the run lock to telling the front end that it
 * has ended. Execute holds the lock around RunHarvest, which opens the CSV file, writes its header
 * and calls one harvester for each pair of checked category and area. The harvesters find their
 * pair through CategoryIndex and AreaIndex in the shared RunState, so both are set before the
 * call. An exception that leaves the walk is turned into a RunOutcome and a message on the front
 * end.
 */
#include "harvest/my_thread.h"

#include <filesystem>
#include <new>
#include <stdexcept>
#include <vector>

#include "harvest/harvesters.h"
#include "platform/file_lock.h"

namespace kel {

namespace {

// A source handed in through the setup is used as it is, without CaFile or the stop flag. The
// network source keeps the address of `terminated`, so the flag must outlive it.
std::shared_ptr<PageSource> MakePageSource(const RunSetup& setup,
                                           const std::atomic<bool>& terminated) {
    if (setup.Pages) return setup.Pages;
    DownloadOptions options;
    options.CaFile = setup.Sites.CaFile;
    options.Stop = &terminated;
    return std::make_shared<NetworkPageSource>(setup.PageFilePath, options);
}

// The positions of the true entries in ascending order: {true, false, true} gives {0, 2}.
std::vector<int> CheckedIndexes(const std::vector<bool>& checked) {
    std::vector<int> indexes;
    for (std::size_t i = 0; i < checked.size(); ++i)
        if (checked[i]) indexes.push_back(static_cast<int>(i));
    return indexes;
}

// Plain Japanese for an error that stopped the run part-way.
std::string RunFailureText(RunOutcome& runError) {
    const char* const kept = "それまでに取得した店舗情報はファイルに保存されています。";
    try {
        // Rethrows the exception being handled to sort it by type, so this may only be called from
        // inside a catch block. Handlers are tried in order, which is why the general ones come
        // last.
        throw;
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

// The later initializers read the member setup_, since the parameter has been moved from by then.
// Postal is dereferenced here and must be set.
TMyThread::TMyThread(FrontEnd& frontEnd, RunState& state, Selection selection, RunSetup setup)
    : TThread(frontEnd),
      frontEnd_(frontEnd),
      state_(state),
      selection_(std::move(selection)),
      setup_(std::move(setup)),
      pages_(MakePageSource(setup_, TerminatedFlag())),
      extraction_{TerminatedFlag(), *pages_, *setup_.Postal} {}

TMyThread::~TMyThread() {
    // The stop request comes first, or the wait would last until the whole selection was walked.
    Terminate();
    WaitFor();
}

void TMyThread::Synchronize(void (FrontEnd::*routine)()) {
    TThread::Synchronize([this, routine] { (frontEnd_.*routine)(); });
}

void TMyThread::Execute() {
    frontEnd_.Running = true;
    frontEnd_.HarvestResult = HarvestState::NothingYet;
    frontEnd_.RunError = RunOutcome::Normal;
    frontEnd_.RunErrorText.clear();

    // Every page passes through the one page file: a second run over the same
    // data folder (another window or command line) would read this run's pages.
    FileLock pageFileLock;
    if (!pageFileLock.TryLock(setup_.RunLockPath.empty() ? setup_.PageFilePath + ".lock"
                                                         : setup_.RunLockPath)) {
        frontEnd_.RunErrorText =
            "別の取得処理が同じデータフォルダー（db）で実行中のため、開始できませんでした。\n"
            "その処理が終わってから再度実行してください。";
        frontEnd_.RunError = RunOutcome::RunFailed;
    } else {
        // Whatever escapes the harvest ends the run, never the program: the file
        // keeps every line written so far and the front end still hears of the end.
        try {
            RunHarvest();
        } catch (...) {
            RunOutcome runError = RunOutcome::RunFailed;
            frontEnd_.RunErrorText = RunFailureText(runError);
            frontEnd_.RunError = runError;
        }
        // Serves the ways out that skip the checked Close at the end of RunHarvest, such as an
        // exception.
        state_.OutputFile.Close();

        std::error_code ignored;
        // Done only by the run that got the lock, and while it is still held, so another run's
        // page file is not deleted. With the error code, a failed removal does not throw.
        std::filesystem::remove(setup_.PageFilePath, ignored);
    }

    // The outcome is settled before EndRunOnMainThread is called.
    frontEnd_.Running = false;
    Terminate();
    Synchronize(&FrontEnd::EndRunOnMainThread);
}

void TMyThread::RunHarvest() {
    if (!state_.OutputFile.Open(setup_.OutputPath)) {
        frontEnd_.RunErrorText =
            "出力ファイル「" + setup_.OutputPath +
            "」を開けませんでした。\n"
            "保存先のフォルダーが存在し、書き込みできることを確認してください。";
        frontEnd_.RunError = RunOutcome::OutputFileError;
        return;
    }
    // Written before the selection is looked at, so a run with nothing checked leaves a file
    // holding just the header.
    if (!state_.OutputFile.WriteLine(CsvHeaderLine()))
        throw OutputFileError("the header line could not be written");

    const std::vector<int> categories = CheckedIndexes(selection_.CategoryChecked);
    const std::vector<int> areas = CheckedIndexes(selection_.AreaChecked);
    if (!categories.empty() && !areas.empty()) {
        // Counts pairs: 2 categories and 3 areas give 6 steps.
        state_.ProgressTotal = static_cast<int>(categories.size() * areas.size());
        Synchronize(&FrontEnd::ResetProgress);
        for (int category : categories) {
            state_.CategoryIndex = category;
            for (int area : areas) {
                state_.AreaIndex = area;
                Synchronize(&FrontEnd::StepProgress);
                // An AreaMode above 0 overrides the category; otherwise 0 is hair, 5 is clinics
                // and the rest are salons.
                if (selection_.AreaMode > 0)
                    HarvestNewListings(*this);
                else if (category == 0)
                    HarvestHairList(*this);
                else if (category == 5)
                    HarvestClinicList(*this);
                else
                    HarvestSalonList(*this);
                if (Terminated()) break;
            }
            // The inner break leaves only the area loop, so the stop is tested again here.
            if (Terminated()) break;
        }
    }
    if (!state_.OutputFile.Close()) throw OutputFileError("the output file could not be closed");
}

}  // namespace kel

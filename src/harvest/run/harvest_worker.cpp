#include "harvest/run/harvest_worker.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <vector>

#include "common/text.h"
#include "extract/category.h"
#include "harvest/listings/harvesters.h"
#include "harvest/listings/listing_steps.h"
#include "harvest/run/run_failure_text.h"
#include "net/download_retry.h"
#include "platform/file_lock.h"
#include "platform/file_system.h"
#include "platform/native_path.h"

namespace kel {

namespace {

std::shared_ptr<PageSource> MakePageSource(const RunSetup& setup, const std::atomic<bool>& stop,
                                           PageStop& pageStop,
                                           NetworkPageSource::RetryWaitObserver onRetryWait) {
    if (setup.Pages) return setup.Pages;
    DownloadOptions options;
    options.CaFile = setup.Sites.CaFile;
    options.Stop = &stop;
    // A redirect stays on the portal, as its links do.
    options.RedirectSites = {setup.Sites.MainSiteBase, setup.Sites.ClinicSiteBase};
    options.Time = setup.Time;
    return std::make_shared<NetworkPageSource>(setup.PageFilePath, options, &pageStop,
                                               std::move(onRetryWait));
}

// Every page passes through the one page file: a second run over the same
// data folder (another window or command line) would read this run's pages.
// Nor may two runs of any data folders write one output file. The front end's
// RunPreparation takes both locks before the run is made; checked before any
// part of the worker is.
RunSetup Prepared(RunSetup setup) {
    if (!setup.RunLock || !setup.OutputLock)
        throw std::invalid_argument("a run is made only with the locks its preparation took");
    return setup;
}

std::vector<int> CheckedIndexes(const std::vector<bool>& checked) {
    std::vector<int> indexes;
    for (std::size_t i = 0; i < checked.size(); ++i)
        if (checked[i]) indexes.push_back(static_cast<int>(i));
    return indexes;
}

}  // namespace

HarvestWorker::HarvestWorker(FrontEnd& frontEnd, RunState& state, Selection selection,
                             RunSetup setup)
    : WorkerThread(frontEnd),
      frontEnd_(frontEnd),
      state_(state),
      selection_(std::move(selection)),
      setup_(Prepared(std::move(setup))),
      pageStop_(StopFlag(), setup_.PageStopGrace),
      pages_(MakePageSource(setup_, StopFlag(), pageStop_,
                            [this](std::chrono::milliseconds wait) { RetryWaiting(wait); })),
      report_(FailureReportPath(setup_.OutputPath)),
      runPages_(*pages_, state_, selection_.Mode, report_, setup_.Time,
                {[this] { RunOnMainThread(&FrontEnd::ShowProgressStatus); },
                 [this] { RequestStop(); }, &StopFlag()}),
      extraction_{pageStop_, runPages_, *setup_.Postal, TextForm(setup_.Encoding)},
      progress_(setup_.Time.Now),
      ledger_(setup_.Resume, setup_.Previous),
      pair_{state_,
            selection_,
            setup_.Sites,
            runPages_,
            extraction_,
            progress_,
            ledger_,
            StopFlag(),
            [this](void (FrontEnd::*routine)()) { RunOnMainThread(routine); }} {}

HarvestWorker::~HarvestWorker() {
    RequestStop();
    Join();
}

int HarvestWorker::RecordsInFile() const {
    if (!outputOpened_) return 0;
    return counts_.RecordsBefore + static_cast<int>(state_.OutputFile.LinesWritten()) -
           (headerWritten_ ? 1 : 0);
}

void HarvestWorker::RetryWaiting(std::chrono::milliseconds wait) {
    if (wait > std::chrono::milliseconds::zero()) {
        progress_.BeginWait(RunWait::Retry, wait);
        RunOnMainThread(&FrontEnd::ShowProgressStatus);
    } else if (progress_.Waiting() == RunWait::Retry) {
        progress_.EndWait();
    }
}

void HarvestWorker::BeginSecondTry(const std::vector<RetryPoint>& points) {
    secondTryDue_.clear();
    for (const RetryPoint& point : points) secondTryDue_.push_back(DueOf(point));
}

void HarvestWorker::NoteProgress() {
    using namespace std::chrono;
    if (!state_.CoolDownCause.empty()) {
        if (progress_.Waiting() != RunWait::CoolDown || coolDownUntil_ != state_.CoolDownUntil) {
            ++counts_.CoolDowns;
            coolDownUntil_ = state_.CoolDownUntil;
            progress_.BeginWait(RunWait::CoolDown, duration_cast<milliseconds>(
                                                       coolDownUntil_ - setup_.Time.WallNow()));
        }
    } else if (progress_.Waiting() == RunWait::CoolDown) {
        progress_.EndWait();
    }

    std::vector<RetryDue> due;
    if (!ledger_.RetriesTaken()) {
        for (const RetryPoint& point : ledger_.Retries())
            if (runPages_.IsPortalFailure(point.FailureId)) due.push_back(DueOf(point));
    } else if (state_.RetryTotal > 0) {
        // From the page being tried again on; a salon handed over is done.
        const auto current = static_cast<std::size_t>(std::max(state_.RetryNumber - 1, 0));
        if (current < secondTryDue_.size())
            due.assign(secondTryDue_.begin() + static_cast<std::ptrdiff_t>(current),
                       secondTryDue_.end());
        if (!due.empty() && !due.front().Listing && state_.DoneCount > 0)
            due.erase(due.begin());
        else if (!due.empty() && due.front().Listing && state_.DetailsFound >= 0)
            due.front().Salons = std::max((selection_.AllPages && !state_.LastPage
                                               ? std::max(state_.ResultCount, state_.DetailsFound)
                                               : state_.DetailsFound) -
                                              state_.DoneCount,
                                          0);
    }
    progress_.SetRetriesDue(std::move(due));
}

void HarvestWorker::CallFrontEnd(const std::function<void()>& call) {
    NoteProgress();
    state_.Whole = progress_.Snapshot(state_, RecordsInFile());
    WorkerThread::RunOnMainThread(call);
}

void HarvestWorker::RunOnMainThread(void (FrontEnd::*routine)()) {
    CallFrontEnd([this, routine] { (frontEnd_.*routine)(); });
}

void HarvestWorker::Run() {
    RunResult result;
    // Whatever escapes the harvest ends the run, never the program: the file
    // keeps every line written so far and the front end still hears of the end.
    try {
        if (!RunHarvest()) {
            result.ErrorText = "出力ファイル「" + setup_.OutputPath +
                               "」を開けませんでした。\n"
                               "保存先のフォルダーが存在し、書き込みできることを確認してください。";
            result.Error = RunError::OutputFile;
        }
    } catch (...) {
        result.ErrorText = RunFailureText(setup_.OutputPath, result.Error);
    }
    const bool finished = !StopRequested() && result.Error == RunError::None;
    FinishCounts();
    if (ledger_.Previous() && outputOpened_)
        FinishUpdate(*ledger_.Previous(), setup_.OutputPath, finished, ledger_.EveryWalkWhole(),
                     counts_);
    result.Found = FoundSoFar();
    RemoveFile(setup_.PageFilePath);
    result.Counts = counts_;
    // The data folder and the file are free for the next run as soon as this one has ended.
    setup_.OutputLock.reset();
    setup_.PreviousLock.reset();
    setup_.RunLock.reset();

    running_ = false;
    RequestStop();
    CallFrontEnd([this, &result] { frontEnd_.EndRunOnMainThread(result); });
}

void HarvestWorker::FinishCounts() {
    counts_.RecordsWritten = state_.OutputFile.LinesWritten() - (headerWritten_ ? 1 : 0);
    counts_.DetailsSkipped = ledger_.DetailsSkipped();
    counts_.CopiedFromPrevious = ledger_.CopiedFromPrevious();
    state_.OutputFile.Close();
    counts_.ForeignLinks = runPages_.ForeignLinks();
    report_.Finish();
    counts_.FailedPages = report_.MissingPages();
    if (report_.Exists()) counts_.ReportPath = report_.Path();
    if (!report_.AllWritten())
        counts_.ReportProblem = "読み込めなかったページの一覧「" + report_.Path() +
                                (report_.Exists() ? "」に書き込めなかった行があります。\n"
                                                  : "」を作成できませんでした。\n") +
                                FileErrorText(report_.Error());
}

// Opens the output: appended to when the run carries on from a file of ours,
// otherwise created afresh with the header line.
bool HarvestWorker::OpenOutput() {
    if (setup_.Resume && setup_.Resume->HasHeader) {
        counts_.RecordsBefore = setup_.Resume->Records;
        return state_.OutputFile.OpenForAppend(setup_.OutputPath, setup_.Resume->WholeSize);
    }
    if (!state_.OutputFile.Open(setup_.OutputPath)) return false;
    const std::string start = CsvFileStart(setup_.Encoding);  // WriteLine adds the CR LF
    if (!state_.OutputFile.WriteLine(start.substr(0, start.size() - 2)))
        throw OutputFileError("the header line could not be written");
    headerWritten_ = true;
    return true;
}

// A run carried on from its file keeps the earlier report's pages it does not
// read again; a run written afresh speaks of itself only.
void HarvestWorker::StartReport() {
    if (headerWritten_) {
        report_.StartAfresh();
        return;
    }
    report_.CarryOn();
    const auto& done = setup_.Resume->DoneUrls;
    report_.DropEarlierRecords([&](const std::string& url) {
        return done.contains(url) || done.contains(Utf8ToShiftJis(url));
    });
}

void HarvestWorker::WalkSelection() {
    const std::vector<int> categories = CheckedIndexes(selection_.CategoryChecked);
    const std::vector<int> areas = CheckedIndexes(selection_.AreaChecked);
    if (categories.empty() || areas.empty()) return;
    state_.ProgressTotal = static_cast<int>(categories.size() * areas.size());
    progress_.BeginRun(categories, areas, selection_.AllPages,
                       selection_.Mode == AreaMode::NewListings);
    RunOnMainThread(&FrontEnd::ResetProgress);
    for (int category : categories) {
        state_.CategoryIndex = category;
        for (int area : areas) {
            state_.AreaIndex = area;
            // The front end names the pair from its start on, not the pair before.
            BeginPair(pair_);
            progress_.BeginPair();
            RunOnMainThread(&FrontEnd::StepProgress);
            const std::size_t noted = ledger_.Retries().size();
            HarvestPair(pair_);
            if (StopRequested()) return;
            // Read whole unless one of its result pages was noted for the second try.
            const std::vector<RetryPoint>& retries = ledger_.Retries();
            progress_.EndPair(
                std::none_of(retries.begin() + static_cast<std::ptrdiff_t>(noted), retries.end(),
                             [](const RetryPoint& point) { return point.Pages.has_value(); }));
        }
    }
}

bool HarvestWorker::RunHarvest() {
    state_.PagesRead = 0;
    // The report is touched only once the output is open: a run refused for its
    // output leaves an earlier run's report as it was.
    if (!OpenOutput()) return false;
    outputOpened_ = true;
    StartReport();
    // Skipping the salons the file holds brings the pages that failed before
    // back to back.
    runPages_.TellPagesFromPortal(setup_.Resume && !setup_.Resume->DoneUrls.empty());
    WalkSelection();
    if (!StopRequested()) {
        const std::vector<RetryPoint> points = SecondTryPoints(runPages_, ledger_.TakeRetries());
        BeginSecondTry(points);
        RunSecondTry(pair_, points);
    }
    if (!state_.OutputFile.Close()) throw OutputFileError("the output file could not be closed");
    return true;
}

}  // namespace kel

// The worker of one run: opens the output file, walks every checked category for
// every checked area, and hands each pair to its listing harvester.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/config.h"
#include "extract/extract_context.h"
#include "harvest/listings/pair_context.h"
#include "harvest/output/failure_report.h"
#include "harvest/output/resume.h"
#include "harvest/pages/run_pages.h"
#include "harvest/run/front_end.h"
#include "harvest/run/run_ledger.h"
#include "harvest/run/run_state.h"
#include "harvest/run/second_try.h"
#include "harvest/run_progress.h"
#include "platform/file_lock.h"
#include "platform/thread.h"

namespace kel {

struct RunSetup {
    Config Sites;                    // MainSiteBase, ClinicSiteBase, CaFile
    std::string OutputPath;          // the CSV file of this run
    std::string PageFilePath;        // ProgramPaths::PageFile
    PostalLookup* Postal = nullptr;  // owned by the front end, outlives the run
    // Where pages come from; when empty, the network through the page file.
    // Tests hand in their own source.
    std::shared_ptr<PageSource> Pages;
    // The data folder's run lock and the output file's own lock, both taken by
    // the front end's RunPreparation before anything touched the output file.
    // A run is made only with both; it lets them go as it ends.
    std::unique_ptr<FileLock> RunLock;
    std::unique_ptr<FileLock> OutputLock;
    // The file an earlier run left, to carry on from: its records stay, and the
    // detail pages it holds are not fetched again. Empty: the file is written afresh.
    std::shared_ptr<const ExistingOutput> Resume;
    // The earlier list an update run brings up to date (read with its fields):
    // a salon it holds is copied from it and never fetched, and the changes
    // file is written at the end. Empty: a full run. Its lock (a reading lock)
    // is held for the run, so that no run writes the list meanwhile.
    std::shared_ptr<const ExistingOutput> Previous;
    std::unique_ptr<FileLock> PreviousLock;
    // The file's encoding, and with it the form of every value (ResumeEncoding
    // when the run carries on from a file).
    TextEncoding Encoding = TextEncoding::ShiftJis;
    // How long the reading of a page may go on after the stop request: a real
    // page is read in a few milliseconds, and a stop still ends the run within a
    // second.
    std::chrono::milliseconds PageStopGrace{250};
    // The run's clock and waits (the front end hands in its test waits): the
    // elapsed time and time left come from its clock, and the pauses, retry
    // waits and cool-downs wait through its Sleep. Tests hand in their own.
    Timer Time;
};

class HarvestWorker : public WorkerThread {
public:
    HarvestWorker(FrontEnd& frontEnd, RunState& state, Selection selection, RunSetup setup);
    // Stops a run still going and joins it before any member below is destroyed:
    // the running run uses them all.
    ~HarvestWorker() override;

    // What the harvesters work with (the run's own thread); tests that call a
    // harvester directly use it too.
    PairContext& Pair() { return pair_; }
    // What the harvest has found so far (worker thread only).
    // A run that gave up on the portal could not reach it, whatever was written;
    // so could a run that found nothing while its last listing page had no answer.
    HarvestState FoundSoFar() const {
        if (runPages_.GaveUp()) return HarvestState::SiteUnreachable;
        if (ledger_.RecordFound()) return HarvestState::RecordWritten;
        return runPages_.ListingUnanswered() ? HarvestState::SiteUnreachable
                                             : HarvestState::NothingYet;
    }
    // Whether the run is still going, so that a stop may still be asked for:
    // from the worker's making until it leaves its run. Any thread.
    bool Running() const { return running_; }

protected:
    void Run() override;

private:
    // False when the output file could not be opened.
    bool RunHarvest();
    bool OpenOutput();
    void StartReport();
    // Walks every checked category for every checked area, until the stop request.
    void WalkSelection();
    int RecordsInFile() const;
    // Runs `call` on the main thread, with the whole run's progress in
    // RunState brought up to date first.
    void CallFrontEnd(const std::function<void()>& call);
    // The counts of the run that has ended; closes the output file and the report.
    void FinishCounts();
    // A page is to be tried again after `wait` (zero: the wait is over).
    void RetryWaiting(std::chrono::milliseconds wait);
    // Runs one of the front end's progress routines on the main thread, with the
    // whole run's progress in RunState brought up to date first.
    void RunOnMainThread(void (FrontEnd::*routine)());
    // The second try reads `points`, in order: what the time left counts of it.
    void BeginSecondTry(const std::vector<RetryPoint>& points);
    // Brings the waits and the pages due for the second try up to date in the
    // progress, before it is taken.
    void NoteProgress();

    FrontEnd& frontEnd_;
    RunState& state_;
    Selection selection_;
    RunSetup setup_;
    // The extractors and the page loading see the stop request with a grace: a
    // salon being read when it comes is read whole (its telephone sub-page and
    // postal code included), since a record cut short would count as done for a
    // later resume and stay short. Only a page whose reading outlasts the grace
    // is cut short, and its salon then writes no record.
    PageStop pageStop_;
    std::shared_ptr<PageSource> pages_;
    FailureReport report_;
    std::atomic<bool> running_{true};
    RunCounts counts_;            // as far as the run has gone
    bool headerWritten_ = false;  // the file was written afresh
    bool outputOpened_ = false;
    std::vector<RetryDue> secondTryDue_;
    std::chrono::system_clock::time_point coolDownUntil_;  // of the cool-down noted last
    RunPageSource runPages_;
    ExtractContext extraction_;
    RunProgress progress_;
    RunLedger ledger_;
    PairContext pair_;
};

}  // namespace kel

// The worker of one run: opens the output file, walks every checked category for
// every checked area, and hands each pair to its listing harvester.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>

#include "common/config.h"
#include "extract/extract_context.h"
#include "harvest/output/failure_report.h"
#include "harvest/output/resume.h"
#include "harvest/pages/run_pages.h"
#include "harvest/run/front_end.h"
#include "harvest/run/run_state.h"
#include "harvest/run/second_try.h"
#include "harvest/run/update_run.h"
#include "harvest/run_progress.h"
#include "platform/file_lock.h"
#include "platform/thread.h"

namespace kel {

struct RunSetup {
    Config Sites;                    // MainSiteBase, ClinicSiteBase, CaFile
    std::string OutputPath;          // the CSV file of this run
    std::string PageFilePath;        // ProgramPaths::PageFile
    std::string RunLockPath;         // ProgramPaths::RunLockFile; empty: PageFilePath + ".lock"
    PostalLookup* Postal = nullptr;  // owned by the front end, outlives the run
    // Where pages come from; when empty, the network through the page file.
    // Tests hand in their own source.
    std::shared_ptr<PageSource> Pages;
    // The data folder's run lock (TakeRunLock), taken by the front end before it
    // touched the output file. When empty, the worker takes it itself.
    std::unique_ptr<FileLock> RunLock;
    // The output file's own lock (TakeOutputLock), taken by the front end right
    // after the run lock. When empty, the worker takes it itself.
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
    // The run's clock and waits (the front end hands in its test waits); the
    // elapsed time and time left come from its clock. Tests hand in their own.
    Timer Time;
    // How a cool-down waits one of its steps; false when the stop request (the
    // flag given) ended it. Empty: the clock, with the stop request ending the
    // wait at once. Tests hand in their own, which need not wait.
    using CoolDownWaiter = std::function<bool(std::chrono::milliseconds, const std::atomic<bool>&)>;
    CoolDownWaiter CoolDownWait;
};

class HarvestWorker : public WorkerThread {
public:
    HarvestWorker(FrontEnd& frontEnd, RunState& state, Selection selection, RunSetup setup);
    // Stops a run still going and joins it before any member below is destroyed:
    // the running run uses them all.
    ~HarvestWorker() override;

    // What the harvesters use.
    RunState& State() { return state_; }
    const Selection& RunSelection() const { return selection_; }
    const Config& Sites() const { return setup_.Sites; }
    RunPageSource& Pages() { return runPages_; }
    ExtractContext& ExtractorContext() { return extraction_; }
    RunProgress& Progress() { return progress_; }
    // Where the record of the salon at `url` comes from. Asked once per
    // hand-over, in walk order: the nth hand-over of a URL is answered by the
    // nth record of it in the file the run carries on from (the salon is
    // counted as skipped), else by the nth in the earlier list of an update
    // run (copied), else by its pages. So a salon listed under two pairs that
    // the file holds once is skipped under the first and read under the second.
    struct SalonSource {
        bool InFile = false;
        const ListRecord* Previous = nullptr;  // the earlier list's record
    };
    SalonSource SourceOf(const std::string& url);
    // The walk of the pair at CategoryIndex and AreaIndex has ended; `whole`
    // when it read every result page (see ResultPages). A pair carried on by
    // the second try tells again.
    void NoteWalk(bool whole);
    // What the harvest has found so far (worker thread only).
    // A run that gave up on the portal could not reach it, whatever was written;
    // so could a run that found nothing while its last listing page had no answer.
    HarvestState FoundSoFar() const {
        if (runPages_.GaveUp()) return HarvestState::SiteUnreachable;
        if (recordFound_) return HarvestState::RecordWritten;
        return runPages_.ListingUnanswered() ? HarvestState::SiteUnreachable
                                             : HarvestState::NothingYet;
    }
    // A salon's record is in the file: written, copied, or there from the run carried on.
    void NoteRecordFound() { recordFound_ = true; }
    // Whether the run is still going, so that a stop may still be asked for:
    // from the worker's making until it leaves its run. Any thread.
    bool Running() const { return running_; }
    // Runs one of the front end's progress routines on the main thread, with the
    // whole run's progress in RunState brought up to date first.
    void RunOnMainThread(void (FrontEnd::*routine)());

    // Notes a page that could not be read, to be tried again once the
    // selection has been walked if it ended as a portal failure. Pages failing
    // during that second try are not noted: each page gets one more try.
    void NoteRetry(RetryPoint point);
    // The point the pair being harvested is carried on from during the second
    // try (nullptr otherwise); see RunSecondTry.
    const RetryPoint* CarriedOn() const { return carriedOn_; }
    void SetCarriedOn(const RetryPoint* point) { carriedOn_ = point; }
    // The second try reads `points`, in order: what the time left counts of it.
    void BeginSecondTry(const std::vector<RetryPoint>& points);

protected:
    void Run() override;

private:
    // False when the output file could not be opened.
    bool RunHarvest();
    bool OpenOutput();
    int RecordsInFile() const;
    // Runs `call` on the main thread, with the whole run's progress in
    // RunState brought up to date first.
    void CallFrontEnd(const std::function<void()>& call);
    // The counts of the run that has ended; closes the output file and the report.
    void FinishCounts();
    // A page is to be tried again after `wait` (zero: the wait is over).
    void RetryWaiting(std::chrono::milliseconds wait);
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
    std::unordered_map<std::string, int> handedOver_;  // hand-overs so far, by URL
    std::unique_ptr<PreviousList> previous_;
    std::set<std::pair<int, int>> partialPairs_;  // pairs whose walk was not whole
    std::atomic<bool> running_{true};
    bool recordFound_ = false;
    RunCounts counts_;            // as far as the run has gone
    bool headerWritten_ = false;  // the file was written afresh
    bool outputOpened_ = false;
    std::vector<RetryPoint> retries_;
    bool secondTry_ = false;
    const RetryPoint* carriedOn_ = nullptr;
    std::vector<RetryDue> secondTryDue_;
    std::chrono::system_clock::time_point coolDownUntil_;  // of the cool-down noted last
    RunPageSource runPages_;
    ExtractContext extraction_;
    RunProgress progress_;
};

}  // namespace kel

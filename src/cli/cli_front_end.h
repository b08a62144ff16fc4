// The command line's side of a run: the worker's calls onto the main thread are
// queued and run by the main thread's loop; status lines go to standard error.
#pragma once

#include <condition_variable>
#include <cstdio>
#include <deque>
#include <functional>
#include <mutex>
#include <string>

#include "cli/status_lines.h"
#include "common/timer.h"
#include "harvest/run/front_end.h"
#include "harvest/run/harvest_worker.h"
#include "harvest/run/run_state.h"

namespace kel::cli {

class CliFrontEnd : public FrontEnd {
public:
    // `timer`: the run's, whose wall clock the status lines' cool-down is seen at.
    CliFrontEnd(RunState& state, std::FILE* statusOut, Timer timer);

    // Worker side: hands `call` to the main loop and waits until it has run.
    void RunOnMainThread(const std::function<void()>& call) override;

    // Any thread: asks for a stop as the cancel button does. Safe to call often.
    void RequestCancel();

    // Main thread: runs the worker's calls and cancel requests until the end of
    // the run has been handled.
    void RunMainLoop(HarvestWorker& worker);

    void ResetProgress() override;
    void StepProgress() override;
    void ShowProgressStatus() override;
    void EndRunOnMainThread(const RunResult& result) override;

    // How the run ended, once its end has been handled.
    const RunResult& Result() const { return result_; }
    // How the run was asked to end: Normal, or Cancelled by the stop request.
    RunOutcome Requested() const { return requested_; }

private:
    void HandleCancel(HarvestWorker& worker);

    RunState& state_;
    Timer timer_;
    RunOutcome requested_ = RunOutcome::Normal;  // main thread only
    std::FILE* statusOut_;
    StatusLines lines_;  // main thread only

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<const std::function<void()>*> calls_;
    bool callDone_ = false;
    bool cancelRequested_ = false;
    bool ended_ = false;  // main thread only
    RunResult result_;    // main thread only
};

}  // namespace kel::cli

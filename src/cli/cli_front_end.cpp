#include "cli/cli_front_end.h"

#include <utility>

#include "harvest/run/run_report.h"
#include "platform/console.h"
#include "platform/file_system.h"

namespace kel::cli {

CliFrontEnd::CliFrontEnd(RunState& state, std::FILE* statusOut, Timer timer)
    : state_(state),
      timer_(std::move(timer)),
      statusOut_(statusOut),
      lines_(statusOut, IsTerminal(statusOut)) {}

void CliFrontEnd::RunOnMainThread(const std::function<void()>& call) {
    std::unique_lock lock(mutex_);
    calls_.push_back(&call);
    callDone_ = false;
    changed_.notify_all();
    changed_.wait(lock, [&] { return callDone_; });
}

void CliFrontEnd::RequestCancel() {
    std::lock_guard lock(mutex_);
    cancelRequested_ = true;
    changed_.notify_all();
}

void CliFrontEnd::RunMainLoop(HarvestWorker& worker) {
    const auto ready = [this] { return !calls_.empty() || cancelRequested_; };
    while (!ended_) {
        std::unique_lock lock(mutex_);
        // A status line may come due while the worker waits out a pause.
        if (const std::optional<SteadyClock::time_point> due = lines_.NextTick()) {
            if (!changed_.wait_until(lock, *due, ready)) {
                lock.unlock();
                lines_.Tick();
                continue;
            }
        } else {
            changed_.wait(lock, ready);
        }
        if (cancelRequested_) {
            cancelRequested_ = false;
            lock.unlock();
            HandleCancel(worker);
            continue;
        }
        const std::function<void()>* call = calls_.front();
        calls_.pop_front();
        lock.unlock();
        (*call)();
        lock.lock();
        callDone_ = true;
        changed_.notify_all();
    }
}

void CliFrontEnd::HandleCancel(HarvestWorker& worker) {
    // As the cancel button: only a running harvest that is not stopping yet.
    if (requested_ != RunOutcome::Normal || !worker.Running()) return;
    requested_ = RunOutcome::Cancelled;
    worker.RequestStop();
    lines_.End();
    WriteText(statusOut_,
              "取得処理を中断しています。読み込み中の店舗情報を書き込んでから終了します...\n");
}

// The command line has no progress bar: the status line carries the progress,
// and names each pair from its start on.
void CliFrontEnd::ResetProgress() {}
void CliFrontEnd::StepProgress() {
    lines_.PairStarted();
    ShowProgressStatus();
}

void CliFrontEnd::ShowProgressStatus() {
    lines_.Show(ProgressStatusText(state_, timer_), state_.Whole, !state_.CoolDownCause.empty());
}

void CliFrontEnd::EndRunOnMainThread(const RunResult& result) {
    result_ = result;
    // The log ends with the whole run as it ended: its last pair done.
    lines_.Update(state_.Whole);
    lines_.End();
    ended_ = true;
}

}  // namespace kel::cli

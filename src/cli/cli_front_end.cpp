#include "cli/cli_front_end.h"

#include <unistd.h>

#include "harvest/run_report.h"

namespace kel::cli {

CliFrontEnd::CliFrontEnd(RunState& state, std::FILE* statusOut)
    : state_(state), statusOut_(statusOut), overwriteStatus_(::isatty(::fileno(statusOut)) == 1) {}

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
    while (!ended_) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return !calls_.empty() || cancelRequested_; });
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
    if (state_.Outcome != RunOutcome::Normal || !Running) return;
    state_.Outcome = RunOutcome::Cancelled;
    worker.Terminate();
    EndStatusLine();
    std::fputs("取得処理を中断しています。読み込み中の店舗情報を書き込んでから終了します...\n",
               statusOut_);
}

// The command line has no progress bar: the status text carries the progress,
// and names each pair from its start on.
void CliFrontEnd::ResetProgress() {}
void CliFrontEnd::StepProgress() { ShowProgressStatus(); }

void CliFrontEnd::ShowProgressStatus() {
    const std::string text = ProgressStatusText(state_);
    if (overwriteStatus_) {
        std::fprintf(statusOut_, "\r\033[K%s", text.c_str());
        statusShown_ = true;
    } else if (text != lastStatus_) {
        // A log gets each status once, not again when nothing changed.
        std::fprintf(statusOut_, "%s\n", text.c_str());
        lastStatus_ = text;
    }
    std::fflush(statusOut_);
}

void CliFrontEnd::EndRunOnMainThread() {
    EndStatusLine();
    ended_ = true;
}

void CliFrontEnd::EndStatusLine() {
    if (!statusShown_) return;
    std::fputc('\n', statusOut_);
    statusShown_ = false;
}

}  // namespace kel::cli

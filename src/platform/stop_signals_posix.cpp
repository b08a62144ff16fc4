#include "platform/stop_signals.h"

#include <pthread.h>
#include <signal.h>

namespace kel {

namespace {

// SIGUSR1 only wakes the watcher at the end.
sigset_t WatchedSignals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGUSR1);
    return set;
}

sigset_t StopSignalSet() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    return set;
}

}  // namespace

void BlockStopSignals() {
    const sigset_t set = StopSignalSet();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

void UnblockStopSignals() {
    const sigset_t set = StopSignalSet();
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
}

StopSignals::StopSignals(std::function<void()> onStop) : onStop_(std::move(onStop)) {
    const sigset_t set = WatchedSignals();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    // A signal that came while the program started is taken here and now: left
    // to the watcher, it would wait until the watcher first gets to run, which
    // on a busy machine may be after a short run has ended.
    const sigset_t stopSet = StopSignalSet();
    const timespec noWait{};
    const int pending = sigtimedwait(&stopSet, nullptr, &noWait);
    if (pending == SIGINT || pending == SIGTERM) onStop_();
    watcher_ = std::thread([this, set] {
        while (!finished_) {
            int signal = 0;
            if (sigwait(&set, &signal) != 0) continue;
            if (!finished_ && (signal == SIGINT || signal == SIGTERM)) onStop_();
        }
    });
}

StopSignals::~StopSignals() {
    finished_ = true;
    pthread_kill(watcher_.native_handle(), SIGUSR1);
    watcher_.join();
}

}  // namespace kel

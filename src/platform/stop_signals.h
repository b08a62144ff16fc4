// SIGINT and SIGTERM turned into a stop request: the signals are blocked in every
// thread and a watcher thread takes them with sigwait, so no work ever runs in
// a signal handler.
#pragma once

#include <atomic>
#include <functional>
#include <thread>

namespace kel {

// Blocks SIGINT and SIGTERM in the calling thread: the first thing main does, so
// that a signal that comes before the watcher starts waits for it instead of
// killing the program (or being lost where it was inherited as ignored).
void BlockStopSignals();
// Gives them back their usual effect, for commands that have no stop request:
// those may wait on their input for ever.
void UnblockStopSignals();

class StopSignals {
public:
    // Blocks the signals in the calling thread (and every thread started after);
    // create it before any other thread. A signal already waiting calls
    // `onStop` before the constructor returns.
    explicit StopSignals(std::function<void()> onStop);
    ~StopSignals();  // stops the watcher; the signals stay blocked until exit
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

private:
    std::function<void()> onStop_;
    std::atomic<bool> finished_{false};
    std::thread watcher_;
};

}  // namespace kel

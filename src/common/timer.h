// The one seam of the engine's time: the clock, the wall clock for the times a
// run shows, and the waits (the pauses between pages, the retries, the
// cool-downs), with the shortened waits of tests against a portal on this
// machine. Each front end reads those once and hands them to the engine here.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <string>

namespace kel {

// The shortened waits (KELMORA_TEST_* in the environment). Each shortens its
// wait, never lengthens it, and only for a URL on this machine.
struct TestWaits {
    std::optional<long> PauseMs = {};       // the pause after each page
    std::optional<long> RetryWaitMs = {};   // the wait before a page is tried again
    std::optional<long> StallSeconds = {};  // the stall limit of a transfer
    std::optional<long> CoolDownMs = {};    // each cool-down, and with it the give-up's patience
    std::optional<long> BusyWaitMs = {};    // the wait for a busy postal database

    // The settings in the environment (a non-negative integer each; anything
    // else is no setting).
    static TestWaits FromEnvironment();
};

// `full`, or `shortened` when it is set, shorter, and `url` is a loopback URL.
std::chrono::milliseconds Shortened(std::chrono::milliseconds full, std::optional<long> shortened,
                                    const std::string& url);

// Waits `wait`, or less when `stop` is set in the meantime. Returns false when
// the stop request ended (or preceded) the wait.
bool WaitUnlessStopped(std::chrono::milliseconds wait, const std::atomic<bool>* stop);

struct Timer {
    using Clock = std::chrono::steady_clock;
    std::function<Clock::time_point()> Now = Clock::now;
    std::function<std::chrono::system_clock::time_point()> WallNow = std::chrono::system_clock::now;
    // Waits as WaitUnlessStopped does; tests hand in one that need not wait.
    std::function<bool(std::chrono::milliseconds, const std::atomic<bool>*)> Sleep =
        WaitUnlessStopped;
    TestWaits Waits = {};
};

}  // namespace kel

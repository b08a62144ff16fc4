/*
 * Reads the test waits from the environment, applies them to loopback URLs, and sleeps in slices
 * of at most 20 ms so that a stop set by another thread ends a long wait early.
 */
#include "common/timer.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <thread>

#include "common/loopback_setting.h"

namespace kel {

namespace {

std::optional<long> Setting(const char* variable) {
    const char* text = std::getenv(variable);
    if (text == nullptr || *text == '\0') return std::nullopt;
    char* end = nullptr;
    errno = 0;
    // strtol reports overflow only through errno, hence the reset above; "250" is taken, "250ms"
    // fails on the leftover text.
    const long value = std::strtol(text, &end, 10);
    if (errno != 0 || *end != '\0' || value < 0) return std::nullopt;
    return value;
}

}  // namespace

TestWaits TestWaits::FromEnvironment() {
    return {Setting("KELMORA_TEST_PAUSE_MS"), Setting("KELMORA_TEST_RETRY_WAIT_MS"),
            Setting("KELMORA_TEST_STALL_SECONDS"), Setting("KELMORA_TEST_COOLDOWN_MS"),
            Setting("KELMORA_TEST_BUSY_WAIT_MS")};
}

std::chrono::milliseconds Shortened(std::chrono::milliseconds full, std::optional<long> shortened,
                                    const std::string& url) {
    if (!shortened || !IsLoopbackUrl(url)) return full;
    // With a full wait of 3000 ms, a setting of 50 gives 50 and one of 5000 still gives 3000.
    return std::min(full, std::chrono::milliseconds(*shortened));
}

bool WaitUnlessStopped(std::chrono::milliseconds wait, const std::atomic<bool>* stop) {
    using Clock = std::chrono::steady_clock;
    const auto end = Clock::now() + wait;
    constexpr auto slice = std::chrono::milliseconds(20);
    while (stop == nullptr || !stop->load()) {
        const auto now = Clock::now();
        if (now >= end) return true;
        std::this_thread::sleep_for(std::min<Clock::duration>(slice, end - now));
    }
    return false;
}

}  // namespace kel

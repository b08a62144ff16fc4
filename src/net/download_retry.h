// When a page that failed for a moment is tried again, and how long to wait first.
#pragma once

#include <atomic>
#include <chrono>
#include <ctime>
#include <optional>
#include <string_view>

namespace kel {

// A page is tried at most this many more times after its first attempt.
constexpr int MaxRetries = 3;
// A server that asks for a longer wait than this is not waited for.
constexpr long MaxRetryAfterSeconds = 120;
// The shortest wait before a page is tried again, also when the server's
// Retry-After is 0 or a date gone by: the first step of the ladder.
constexpr std::chrono::seconds MinRetryWait(2);

// The value of a Retry-After header (delay seconds or an HTTP date) as seconds
// from `now`; a date in the past is 0. Nothing when the value is neither.
std::optional<long> ParseRetryAfter(std::string_view value, std::time_t now);

// The wait before retry number `retry` (1 to MaxRetries): 2 s, 6 s, 18 s, or what
// the server asked for (at least MinRetryWait). Nothing when the server asked for more than
// MaxRetryAfterSeconds: the page then fails at once.
std::optional<std::chrono::milliseconds> RetryWait(int retry,
                                                   std::optional<long> retryAfterSeconds);

}  // namespace kel

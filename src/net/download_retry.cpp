/*
 * Reads a server's Retry-After value as seconds and picks the wait before the next attempt. The
 * count from ParseRetryAfter is what RetryWait takes as its second argument, and a count above
 * MaxRetryAfterSeconds makes RetryWait return nothing, so no further attempt is made. Neither
 * function keeps state.
 */
#include "net/download_retry.h"

#include <curl/curl.h>

#include <algorithm>
#include <charconv>
#include <string>
#include <thread>

namespace kel {

std::optional<long> ParseRetryAfter(std::string_view value, std::time_t now) {
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t'))
        value.remove_prefix(1);
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
    // Needed before the digit test: all_of is true of an empty range, so a blank value would
    // otherwise come out as 121 seconds.
    if (value.empty()) return std::nullopt;
    if (std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        long seconds = 0;
        const auto [end, error] =
            std::from_chars(value.data(), value.data() + value.size(), seconds);
        // Too many digits to count is as good as "for ever".
        return error == std::errc() ? seconds : MaxRetryAfterSeconds + 1;
    }
    // curl_getdate wants a terminated string, which a string_view does not promise, hence the
    // copy.
    const std::time_t date = curl_getdate(std::string(value).c_str(), nullptr);
    if (date == -1) return std::nullopt;
    return date > now ? static_cast<long>(date - now) : 0L;
}

std::optional<std::chrono::milliseconds> RetryWait(int retry,
                                                   std::optional<long> retryAfterSeconds) {
    if (retryAfterSeconds) {
        // 120 is still waited for, 121 is not.
        if (*retryAfterSeconds > MaxRetryAfterSeconds) return std::nullopt;
        return std::max<std::chrono::seconds>(std::chrono::seconds(*retryAfterSeconds),
                                              MinRetryWait);
    }
    // 2 s, then three times as long each time.
    long seconds = MinRetryWait.count();
    // Retry 1 skips the loop and waits 2 s; retry 3 runs it twice, 2 to 6 to 18.
    for (int i = 1; i < retry; ++i) seconds *= 3;
    return std::chrono::seconds(seconds);
}

}  // namespace kel

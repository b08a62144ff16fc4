// What the pages of a run say about the portal, and when the run stops asking
// it: a run of portal failures pauses the run (a cool-down) instead of walking
// page by page into a closed site, and a portal that stays closed through the
// whole ladder of cool-downs ends the run as unreachable.
#pragma once

#include <array>
#include <chrono>
#include <optional>
#include <string>

#include "net/download_failure.h"

namespace kel {

// How one page, after all its attempts, speaks of the portal.
enum class PageVerdict {
    Read,        // the page was read: the portal works
    OwnFailure,  // the page's own failure (404, 410, another lasting status): the portal answered
    Forbidden,   // 403: the page's own failure, unless it is one of a run of 403s (a block)
    PortalFailure,  // no response, a momentary status (408, 429, 5xx), or not the page it should be
    Stopped,        // the stop request ended it: says nothing of the portal
};

// The verdict on a page that ended with `failure` and `httpStatus`.
PageVerdict VerdictOf(DownloadFailure failure, long httpStatus);

// Portal failures in a row after which the run cools down.
inline constexpr int PortalFailuresBeforeCoolDown = 5;
// 403 answers in a row from which each of them is a portal failure (a block).
inline constexpr int ForbiddenInARowIsABlock = 5;
// The cool-downs in a row, each the length of its step; after the last one
// without a page read the run stops as unreachable.
inline constexpr std::array<std::chrono::minutes, 6> CoolDownLadder = {
    std::chrono::minutes(1),  std::chrono::minutes(2),  std::chrono::minutes(5),
    std::chrono::minutes(10), std::chrono::minutes(30), std::chrono::minutes(60)};
// The longest cool-down a portal's Retry-After is followed for.
inline constexpr std::chrono::minutes MaxCoolDown(60);

// The last answer of a page that failed: what the status line names as the
// cause, and how long the portal asked to wait.
struct PortalAnswer {
    std::string Cause;  // plain Japanese (UTF-8): "HTTP 503", "応答なし", ...
    std::optional<long> RetryAfterSeconds;
};

// Follows the verdicts of a run's pages, in the order they were fetched.
class PortalWatch {
public:
    enum class Next { Request, CoolDown, GiveUp };

    // Notes a page's verdict. Returns how many pages became portal failures by
    // it: 1 for a portal failure, 5 for the fifth 403 in a row (the four before
    // it were a block too), 1 for each 403 after that, else 0.
    int Note(PageVerdict verdict, const PortalAnswer& answer = {});

    // What the run does before its next request.
    Next BeforeRequest() const;
    // The length of the cool-down due: the last answer's Retry-After (at least
    // 2 s, at most MaxCoolDown) when it asked for a wait, else the ladder's step.
    std::chrono::milliseconds CoolDownLength() const;
    // The cause of the cool-down due, for the status line.
    const std::string& Cause() const { return last_.Cause; }
    // The cool-down due has been waited: the next page decides, and one more
    // portal failure starts the next cool-down at once.
    void CooledDown();
    int CoolDownsInARow() const { return coolDowns_; }

private:
    void EndStreak();

    int failures_ = 0;   // portal failures in a row
    int forbidden_ = 0;  // 403 answers in a row
    int coolDowns_ = 0;  // cool-downs in a row without a page read
    PortalAnswer last_;
};

}  // namespace kel

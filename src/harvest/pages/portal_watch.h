// What the pages of a run say about the portal, and when the run stops asking
// it: a run of portal failures pauses the run (a cool-down) instead of walking
// page by page into a closed site, and a portal that stays closed for the whole
// ladder of cool-downs ends the run as unreachable.
#pragma once

#include <array>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "net/page_outcome.h"

namespace kel {

// Portal failures in a row after which the run cools down.
inline constexpr int PortalFailuresBeforeCoolDown = 5;
// 403 answers in a row from which each of them is a portal failure (a block).
inline constexpr int ForbiddenInARowIsABlock = 5;
// Pages read in a row after which the ladder starts again from its first step:
// a portal that answers one page between its failures keeps climbing it.
inline constexpr int ReadsInARowRestartTheLadder = 5;
// The cool-downs in a row, each the length of its step; the last step repeats
// while the portal keeps failing. The run gives up only when, after the whole
// ladder, at least its time (108 minutes) has passed without a page read.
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

// Follows the verdicts of a run's listing pages and salons, in the order they ended.
class PortalWatch {
public:
    using Clock = std::chrono::steady_clock;
    enum class Next { Request, CoolDown, GiveUp };

    explicit PortalWatch(std::function<Clock::time_point()> now = Clock::now);

    // Notes a verdict, of the page whose report line is `id` (-1: none). Returns
    // how many pages became portal failures by it: 1 for a portal failure, 5 for
    // the fifth 403 in a row (the four before it were a block too), 1 for each
    // 403 after that, else 0.
    int Note(PageVerdict verdict, const PortalAnswer& answer = {}, int id = -1);
    // The report lines of the pages the last Note made portal failures.
    const std::vector<int>& BecamePortalFailures() const { return became_; }

    // What the run does before its next request. It gives up only once the
    // ladder has been climbed and `patience` (the ladder's time, unless tests
    // shorten it) has passed since the last page read.
    Next BeforeRequest(Clock::duration patience = LadderTime()) const;
    // The length of the cool-down due: the last answer's Retry-After (at least
    // 2 s, at most MaxCoolDown) when it asked for a wait, else the ladder's step.
    std::chrono::milliseconds CoolDownLength() const;
    // The cause of the cool-down due, for the status line.
    const std::string& Cause() const { return last_.Cause; }
    // The cool-down due has been waited (for `waited`): the next page decides,
    // and one more portal failure starts the next cool-down at once.
    void CooledDown(Clock::duration waited);
    // The failures of the streak turned out to be the pages' own (a page the
    // run read before still answers): the streak ends, the ladder stays where it is.
    void StreakWasThePages();
    int CoolDownsInARow() const { return coolDowns_; }
    // Whether the streak is long enough for a cool-down.
    bool CoolDownDue() const { return failures_ >= PortalFailuresBeforeCoolDown; }

    // The sum of the ladder's steps.
    static Clock::duration LadderTime();

private:
    std::function<Clock::time_point()> now_;
    int failures_ = 0;            // portal failures in a row
    std::vector<int> forbidden_;  // the report lines of the 403 answers in a row
    std::vector<int> became_;
    int coolDowns_ = 0;    // the ladder's step: cool-downs since it last started again
    int readsInARow_ = 0;  // pages read in a row
    Clock::time_point lastRead_;
    // The cool-downs waited since the last page read: the time without one,
    // where waits pass quicker than the clock (tests that do not wait).
    Clock::duration waited_{};
    PortalAnswer last_;
};

}  // namespace kel

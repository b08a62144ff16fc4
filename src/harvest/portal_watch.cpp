/*
 * Turns how each page ended into a verdict, and the sequence of verdicts into what the run does
 * next: ask, pause or give up. Note keeps the streak of portal failures, BeforeRequest compares it
 * with the limit, and CoolDownLength sizes the pause. CooledDown has to follow each pause, since
 * it takes the streak back below the limit; without it a further pause would be due at once.
 */
#include "harvest/portal_watch.h"

#include <algorithm>
#include <numeric>
#include <utility>

#include "net/download_retry.h"

namespace kel {

PageVerdict VerdictOf(DownloadFailure failure, long httpStatus) {
    if (failure == DownloadFailure::None) return PageVerdict::Read;
    if (failure == DownloadFailure::Stopped) return PageVerdict::Stopped;
    if (IsTransient(failure, httpStatus)) return PageVerdict::PortalFailure;
    if (failure == DownloadFailure::HttpStatus && httpStatus == 403) return PageVerdict::Forbidden;
    return PageVerdict::OwnFailure;
}

PortalWatch::PortalWatch(std::function<Clock::time_point()> now)
    : now_(std::move(now)), lastRead_(now_()) {}

PortalWatch::Clock::duration PortalWatch::LadderTime() {
    return std::accumulate(CoolDownLadder.begin(), CoolDownLadder.end(), Clock::duration::zero());
}

int PortalWatch::Note(PageVerdict verdict, const PortalAnswer& answer) {
    switch (verdict) {
        case PageVerdict::Stopped:
            return 0;
        case PageVerdict::Read:
            // The portal works: the streak ends, and a run of reads restarts the ladder.
            failures_ = 0;
            forbidden_ = 0;
            lastRead_ = now_();
            waited_ = {};
            // One read ends the streak but not the climb: after four reads and a new failure, the
            // next pause still takes the step reached before.
            if (++readsInARow_ >= ReadsInARowRestartTheLadder) coolDowns_ = 0;
            return 0;
        case PageVerdict::OwnFailure:
            // The page's own failure neither adds to the streak nor ends it.
            forbidden_ = 0;
            return 0;
        case PageVerdict::Forbidden:
            last_ = answer;
            ++forbidden_;
            if (forbidden_ < ForbiddenInARowIsABlock) return 0;
            {
                // From a streak of 0, the fifth 403 adds 5 and makes a pause due at once; the
                // sixth adds only 1.
                const int became = forbidden_ == ForbiddenInARowIsABlock ? forbidden_ : 1;
                failures_ += became;
                readsInARow_ = 0;
                return became;
            }
        case PageVerdict::PortalFailure:
            forbidden_ = 0;
            last_ = answer;
            ++failures_;
            readsInARow_ = 0;
            return 1;
    }
    return 0;
}

PortalWatch::Next PortalWatch::BeforeRequest(Clock::duration patience) const {
    if (failures_ < PortalFailuresBeforeCoolDown) return Next::Request;
    const bool climbed = coolDowns_ >= static_cast<int>(CoolDownLadder.size());
    // Climbing the ladder is not enough by itself: six pauses of 2 s from a Retry-After leave the
    // time far below a patience of 108 minutes, so pauses go on.
    const Clock::duration without = std::max(now_() - lastRead_, waited_);
    return climbed && without >= patience ? Next::GiveUp : Next::CoolDown;
}

std::chrono::milliseconds PortalWatch::CoolDownLength() const {
    // A Retry-After of 0 (or a date gone by) names no wait: the ladder decides.
    if (last_.RetryAfterSeconds && *last_.RetryAfterSeconds > 0) {
        const auto asked = std::chrono::seconds(*last_.RetryAfterSeconds);
        return std::clamp<std::chrono::milliseconds>(asked, MinRetryWait, MaxCoolDown);
    }
    return CoolDownLadder[std::min<std::size_t>(coolDowns_, CoolDownLadder.size() - 1)];
}

void PortalWatch::CooledDown(Clock::duration waited) {
    ++coolDowns_;
    waited_ += waited;
    // The row of 403s is kept, so after a block a single further 403 counts as 1 and brings the
    // streak from 4 back to 5.
    failures_ = PortalFailuresBeforeCoolDown - 1;
}

void PortalWatch::StreakWasThePages() {
    failures_ = 0;
    forbidden_ = 0;
}

}  // namespace kel

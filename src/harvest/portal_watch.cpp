/*
 * Turns page results into verdicts and verdicts into a decision to request, cool down or give up.
 * `Note` moves the counters, `BeforeRequest` only reads them, and `CooledDown` must follow each
 * finished wait, or the same cool-down stays due. A page the portal answered clears all three
 * counters, so only an unbroken streak climbs the ladder.
 */
#include "harvest/portal_watch.h"

#include <algorithm>

#include "net/download_retry.h"

namespace kel {

PageVerdict VerdictOf(DownloadFailure failure, long httpStatus) {
    if (failure == DownloadFailure::None) return PageVerdict::Read;
    if (failure == DownloadFailure::Stopped) return PageVerdict::Stopped;
    if (IsTransient(failure, httpStatus)) return PageVerdict::PortalFailure;
    if (failure == DownloadFailure::HttpStatus && httpStatus == 403) return PageVerdict::Forbidden;
    return PageVerdict::OwnFailure;
}

void PortalWatch::EndStreak() {
    failures_ = 0;
    forbidden_ = 0;
    coolDowns_ = 0;
}

int PortalWatch::Note(PageVerdict verdict, const PortalAnswer& answer) {
    switch (verdict) {
        case PageVerdict::Stopped:
            // A stop leaves the counters as they are, neither adding to a streak nor ending it.
            return 0;
        case PageVerdict::Read:
        case PageVerdict::OwnFailure:
            // The portal answered: whatever came before was no outage.
            EndStreak();
            return 0;
        case PageVerdict::Forbidden:
            last_ = answer;
            ++forbidden_;
            if (forbidden_ < ForbiddenInARowIsABlock) return 0;
            {
                // The fifth 403 adds all five at once, which by itself reaches
                // PortalFailuresBeforeCoolDown; the sixth adds only itself.
                const int became = forbidden_ == ForbiddenInARowIsABlock ? forbidden_ : 1;
                failures_ += became;
                return became;
            }
        case PageVerdict::PortalFailure:
            // 403s before it that were fewer than a block were the pages' own
            // failures, so they ended the streak.
            if (forbidden_ > 0 && forbidden_ < ForbiddenInARowIsABlock) EndStreak();
            // After a full block the streak goes on: five 403s and then a 503 make six failures.
            forbidden_ = 0;
            last_ = answer;
            ++failures_;
            return 1;
    }
    return 0;
}

PortalWatch::Next PortalWatch::BeforeRequest() const {
    if (failures_ < PortalFailuresBeforeCoolDown) return Next::Request;
    // With six steps, `coolDowns_` 0 to 5 still gives a cool-down and 6 gives up.
    return coolDowns_ < static_cast<int>(CoolDownLadder.size()) ? Next::CoolDown : Next::GiveUp;
}

std::chrono::milliseconds PortalWatch::CoolDownLength() const {
    // A Retry-After of 0 (or a date gone by) names no wait: the ladder decides.
    if (last_.RetryAfterSeconds && *last_.RetryAfterSeconds > 0) {
        const auto asked = std::chrono::seconds(*last_.RetryAfterSeconds);
        return std::clamp<std::chrono::milliseconds>(asked, MinRetryWait, MaxCoolDown);
    }
    // The index is held to the last step, so it stays inside the array even once the ladder is
    // used up.
    return CoolDownLadder[std::min<std::size_t>(coolDowns_, CoolDownLadder.size() - 1)];
}

void PortalWatch::CooledDown() {
    ++coolDowns_;
    // One below the limit lets the next request through, while a single further failure makes five
    // again.
    failures_ = PortalFailuresBeforeCoolDown - 1;
}

}  // namespace kel

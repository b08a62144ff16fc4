#include "harvest/pages/portal_watch.h"

#include <algorithm>
#include <numeric>
#include <utility>

#include "net/download_retry.h"

namespace kel {

PortalWatch::PortalWatch(std::function<Clock::time_point()> now)
    : now_(std::move(now)), lastRead_(now_()) {}

PortalWatch::Clock::duration PortalWatch::LadderTime() {
    return std::accumulate(CoolDownLadder.begin(), CoolDownLadder.end(), Clock::duration::zero());
}

int PortalWatch::Note(PageVerdict verdict, const PortalAnswer& answer, int id) {
    became_.clear();
    switch (verdict) {
        case PageVerdict::Stopped:
            return 0;
        case PageVerdict::Read:
            // The portal works: the streak ends, and a run of reads restarts the ladder.
            failures_ = 0;
            forbidden_.clear();
            lastRead_ = now_();
            waited_ = {};
            if (++readsInARow_ >= ReadsInARowRestartTheLadder) coolDowns_ = 0;
            return 0;
        case PageVerdict::OwnFailure:
            // The page's own failure neither adds to the streak nor ends it.
            forbidden_.clear();
            return 0;
        case PageVerdict::Forbidden: {
            last_ = answer;
            forbidden_.push_back(id);
            const int row = static_cast<int>(forbidden_.size());
            if (row < ForbiddenInARowIsABlock) return 0;
            // The 403 that makes a block makes the answers before it in the row
            // the portal's too.
            const int became = row == ForbiddenInARowIsABlock ? row : 1;
            became_.assign(forbidden_.end() - became, forbidden_.end());
            failures_ += became;
            readsInARow_ = 0;
            return became;
        }
        case PageVerdict::PortalFailure:
            forbidden_.clear();
            last_ = answer;
            ++failures_;
            readsInARow_ = 0;
            became_.push_back(id);
            return 1;
    }
    return 0;
}

PortalWatch::Next PortalWatch::BeforeRequest(Clock::duration patience) const {
    if (failures_ < PortalFailuresBeforeCoolDown) return Next::Request;
    const bool climbed = coolDowns_ >= static_cast<int>(CoolDownLadder.size());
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
    failures_ = PortalFailuresBeforeCoolDown - 1;
}

void PortalWatch::StreakWasThePages() {
    failures_ = 0;
    forbidden_.clear();
}

}  // namespace kel

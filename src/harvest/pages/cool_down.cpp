#include "harvest/pages/cool_down.h"

#include <utility>

namespace kel {

CoolDown::CoolDown(PageSource& inner, RunState& state, const Timer& timer, RunPageHooks hooks)
    : inner_(inner), state_(state), timer_(timer), hooks_(std::move(hooks)), watch_(timer.Now) {}

bool CoolDown::IsPortalFailure(int id) const {
    return id >= 0 && id < static_cast<int>(portal_.size()) && portal_[id];
}

void CoolDown::GoodPage(PageKind kind, const std::string& url) {
    goodPage_[KindIndex(kind)] = url;
    if (kind == PageKind::Listing && firstListing_.empty()) firstListing_ = url;
}

void CoolDown::Note(PageVerdict verdict, int id, PageKind kind, const PortalAnswer& answer) {
    if (id >= 0) streakKind_ = kind;
    watch_.Note(verdict, answer, id);
    if (verdict == PageVerdict::Read) {
        streak_.clear();
        outageSeen_ = false;
    }
    if (id < 0) return;
    if (static_cast<int>(portal_.size()) <= id) portal_.resize(id + 1, false);
    for (const int became : watch_.BecamePortalFailures()) {
        portal_[became] = true;
        streak_.push_back(became);
    }
}

bool CoolDown::BeforeRequest(const std::string& url) {
    // The patience is the ladder's time, as shortened as its steps are for tests.
    PortalWatch::Clock::duration patience{};
    for (const auto step : CoolDownLadder)
        patience += Shortened(step, timer_.Waits.CoolDownMs, url);
    switch (watch_.BeforeRequest(patience)) {
        case PortalWatch::Next::Request:
            return true;
        case PortalWatch::Next::CoolDown:
            if (tellPagesFromPortal_ && !outageSeen_ && PortalAnswers()) {
                // The portal is there: the pages of the streak failed on their own.
                for (int id : streak_) portal_[id] = false;
                streak_.clear();
                watch_.StreakWasThePages();
                return true;
            }
            return Wait(url);
        case PortalWatch::Next::GiveUp:
            break;
    }
    if (!gaveUp_ && hooks_.GiveUp) hooks_.GiveUp();
    gaveUp_ = true;
    return false;
}

bool CoolDown::PortalAnswers() {
    // A good page of the kind that failed; for a salon's page, else a listing page.
    PageKind kind = streakKind_;
    std::string url = goodPage_[KindIndex(kind)];
    if (url.empty() && kind != PageKind::Telephone) {
        kind = PageKind::Listing;
        url = firstListing_;
    }
    if (!url.empty()) {
        const Page page = inner_.Fetch(url, kind);
        if (page.Read() && !page.Lines.empty()) return true;
    }
    outageSeen_ = true;
    return false;
}

// With the status line saying so and counting the minutes down, and tells the watch.
bool CoolDown::Wait(const std::string& url) {
    using namespace std::chrono;
    milliseconds left = Shortened(watch_.CoolDownLength(), timer_.Waits.CoolDownMs, url);
    const milliseconds length = left;

    state_.CoolDownCause = watch_.Cause();
    state_.CoolDownUntil = time_point_cast<system_clock::duration>(timer_.WallNow() + left);
    bool waited = true;
    while (left > milliseconds::zero()) {
        if (hooks_.ShowStatus) hooks_.ShowStatus();
        // On to the next whole minute left, where the status line changes.
        milliseconds step = left % minutes(1);
        if (step == milliseconds::zero()) step = minutes(1);
        if (!timer_.Sleep(step, hooks_.Stop)) {
            waited = false;
            break;
        }
        left -= step;
    }
    state_.CoolDownCause.clear();
    if (!waited) return false;
    watch_.CooledDown(length);
    // The status line names the page being read again.
    if (hooks_.ShowStatus) hooks_.ShowStatus();
    return true;
}

}  // namespace kel

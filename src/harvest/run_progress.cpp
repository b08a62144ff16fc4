#include "harvest/run_progress.h"

#include <algorithm>
#include <cstdio>

#include "common/pacing.h"
#include "harvest/run_state.h"

namespace kel {

double WholeRunProgress::Fraction() const {
    if (PairsTotal <= 0) return 0.0;
    return std::clamp((PairsDone + PairShare) / PairsTotal, 0.0, 1.0);
}

std::string ClockText(std::chrono::seconds duration) {
    const long long seconds = std::max<long long>(duration.count(), 0);
    char text[32];
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", seconds / 3600, seconds / 60 % 60,
                  seconds % 60);
    return text;
}

std::string WholeRunText(const WholeRunProgress& progress, std::chrono::seconds since,
                         bool compact) {
    std::string text = std::string(compact ? "" : "全体 ") + std::to_string(progress.PairsDone) +
                       "/" + std::to_string(progress.PairsTotal) + "組・" +
                       std::to_string(progress.RecordsInFile) + "件・";
    if (!compact) text += "経過 " + ClockText(progress.Elapsed + since) + "・";
    if (!progress.Left) return text + "残り 算出中";
    return text + "残り約 " + ClockText(std::max(*progress.Left - since, std::chrono::seconds(0)));
}

RunProgress::RunProgress(ClockSource clock) : clock_(std::move(clock)), runStart_(clock_()) {}

void RunProgress::BeginRun(int categories, std::vector<int> areas, bool allPages) {
    runStart_ = Now();
    areas_ = std::move(areas);
    pairsTotal_ = categories * static_cast<int>(areas_.size());
    allPages_ = allPages;
}

void RunProgress::BeginPair() {
    ++pairIndex_;
    pairOpen_ = true;
    pairStart_ = Now();
    pairDetails_ = {};
}

void RunProgress::EndPair() {
    const Duration taken = Now() - pairStart_;
    pairs_.Add(taken);
    if (!areas_.empty()) byArea_[areas_[pairIndex_ % areas_.size()]].Add(taken);
    ++pairsDone_;
    pairOpen_ = false;
}

void RunProgress::DetailRead(SteadyClock::time_point started) {
    const Duration taken = Now() - started;
    details_.Add(taken);
    pairDetails_.Add(taken);
}

int RunProgress::DetailsDue(const RunState& state) const {
    if (!pairOpen_ || state.DetailsFound < 0) return -1;
    const int expected =
        allPages_ ? std::max(state.DetailsFound, state.ResultCount) : state.DetailsFound;
    return std::max(expected - state.DoneCount, 0);
}

RunProgress::Duration RunProgress::DetailTime() const {
    if (pairDetails_.Count > 0) return pairDetails_.Value();
    if (details_.Count > 0) return details_.Value();
    return std::chrono::milliseconds(PauseMilliseconds(PageKind::Detail));
}

std::optional<RunProgress::Duration> RunProgress::Left(const RunState& state) const {
    if (pairsDone_ == 0) return std::nullopt;
    Duration left{};
    int notStarted = pairsDone_;  // the first pair whose time is not known from its pages
    if (pairOpen_) {
        notStarted = pairIndex_;
        if (const int due = DetailsDue(state); due >= 0) {
            left += due * DetailTime();
            ++notStarted;
        }
    }
    for (int pair = notStarted; pair < pairsTotal_; ++pair) {
        const auto area = byArea_.find(areas_[pair % areas_.size()]);
        left += area != byArea_.end() ? area->second.Value() : pairs_.Value();
    }
    return left;
}

WholeRunProgress RunProgress::Snapshot(const RunState& state, int recordsInFile) const {
    WholeRunProgress progress;
    progress.PairsDone = pairsDone_;
    progress.PairsTotal = pairsTotal_;
    progress.RecordsInFile = recordsInFile;
    progress.PagesRead = state.PagesRead;
    progress.Elapsed = std::chrono::duration_cast<std::chrono::seconds>(Now() - runStart_);
    if (const int due = DetailsDue(state); due >= 0 && state.DoneCount + due > 0)
        progress.PairShare = static_cast<double>(state.DoneCount) / (state.DoneCount + due);
    if (const std::optional<Duration> left = Left(state))
        progress.Left = std::chrono::round<std::chrono::seconds>(*left);
    return progress;
}

}  // namespace kel

/*
 * Turns the counts and clock readings of a run into a share done and an estimate of the time left.
 * BeginRun fixes the grid of category and area pairs; BeginPair, DetailRead and EndPair then feed
 * running means as the walk goes on. Snapshot combines those means with the counts in the caller's
 * RunState and changes neither. The time left is what the open pair still owes plus an estimate
 * for each pair not started.
 */
#include "harvest/run_progress.h"

#include <algorithm>
#include <cstdio>

#include "extract/category.h"
#include "harvest/run_state.h"
#include "net/pacing.h"

namespace kel {

double WholeRunProgress::Fraction() const {
    if (PairsTotal <= 0) return 0.0;
    // With 3 pairs done, half of the next and 30 in all this is 3.5 / 30, about 0.12.
    return std::clamp((PairsDone + PairShare) / PairsTotal, 0.0, 1.0);
}

std::string ClockText(std::chrono::seconds duration) {
    const long long seconds = std::max<long long>(duration.count(), 0);
    char text[32];
    // 3723 seconds give "1:02:03", and 360000 give "100:00:00", as the hours are not wrapped into
    // days.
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
    // A run that outlasts its estimate shows 0:00:00 rather than a negative time.
    return text + "残り約 " + ClockText(std::max(*progress.Left - since, std::chrono::seconds(0)));
}

namespace {

bool IsClinic(int category) { return CategoryAt(category) == Category::Clinic; }

// The pauses a salon of `category` is due: its detail page, and in the salon
// categories (neither hair salons nor clinics) the telephone sub-page its page links.
SteadyClock::duration PausesPerSalon(int category) {
    const bool telephone = CategoryAt(category) != Category::Hair && !IsClinic(category);
    return std::chrono::milliseconds(PauseMilliseconds(PageKind::Detail) +
                                     (telephone ? PauseMilliseconds(PageKind::Telephone) : 0));
}

}  // namespace

RunProgress::RunProgress(ClockSource clock) : clock_(std::move(clock)), runStart_(clock_()) {}

void RunProgress::BeginRun(std::vector<int> categories, std::vector<int> areas, bool allPages,
                           bool searching) {
    runStart_ = Now();
    categories_ = std::move(categories);
    areas_ = std::move(areas);
    // Pairs are numbered category by category. With 47 areas, pair 50 is the second category (50 /
    // 47 = 1) and the fourth area (50 % 47 = 3).
    pairsTotal_ = static_cast<int>(categories_.size() * areas_.size());
    allPages_ = allPages;
    searching_ = searching;
}

void RunProgress::BeginPair() {
    // The index starts at -1, so the first call opens pair 0. A call beyond the last pair leaves
    // pairOpen_ false, and DetailRead and EndPair then record nothing, which keeps the means and
    // pairsDone_ to the pairs of the walk.
    ++pairIndex_;
    pairOpen_ = pairIndex_ < pairsTotal_;
    pairStart_ = Now();
    pairDetails_ = {};
}

void RunProgress::EndPair() {
    if (!pairOpen_) return;
    pairOpen_ = false;
    ++pairsDone_;
    // A search reads no clinics: such a pair tells nothing of the others.
    if (searching_ && IsClinic(CategoryOf(pairIndex_))) return;
    // A pair that took 100 s, 80 s of it in its salons, adds 20 s here.
    beyondSalons_.Add(Now() - pairStart_ - pairDetails_.Sum);
    detailsPerPair_.Add(pairDetails_.Count);
    byArea_[AreaOf(pairIndex_)].Add(pairDetails_.Count);
}

void RunProgress::DetailRead(SteadyClock::time_point started) {
    if (!pairOpen_) return;
    const Duration taken = Now() - started;
    const int category = CategoryOf(pairIndex_);
    details_.Add(taken);
    // Added in step with details_, so that both means cover the same salons and DetailTime can
    // compare them.
    detailPauses_.Add(PausesPerSalon(category));
    byCategory_[category].Add(taken);
    pairDetails_.Add(taken);
}

int RunProgress::DetailsDue(const RunState& state) const {
    if (!pairOpen_ || state.DetailsFound < 0) return -1;
    // With 20 salons shown, 120 reported and 15 done, 105 are due when every page is followed,
    // else 5.
    const int expected =
        allPages_ ? std::max(state.DetailsFound, state.ResultCount) : state.DetailsFound;
    return std::max(expected - state.DoneCount, 0);
}

RunProgress::Duration RunProgress::DetailTime(int category) const {
    if (const auto seen = byCategory_.find(category); seen != byCategory_.end())
        return seen->second.Value();
    if (details_.Count == 0) return PausesPerSalon(category);
    // If the salons so far took 6 s on average with 3 s of pauses due, a category due 4 s is taken
    // to need 6 * 4 / 3 = 8 s a salon.
    const double scale = std::chrono::duration<double>(PausesPerSalon(category)) /
                         std::chrono::duration<double>(detailPauses_.Value());
    return std::chrono::duration_cast<Duration>(details_.Value() * scale);
}

RunProgress::Duration RunProgress::PairTime(int pair) const {
    const int category = CategoryOf(pair);
    if (searching_ && IsClinic(category)) return {};
    const auto area = byArea_.find(AreaOf(pair));
    // The walk comes back to an area once per category, so from the second category on the area's
    // own mean can be used.
    const double salons = area != byArea_.end() ? area->second.Value() : detailsPerPair_.Value();
    return beyondSalons_.Value() +
           std::chrono::duration_cast<Duration>(DetailTime(category) * salons);
}

std::optional<RunProgress::Duration> RunProgress::Left(const RunState& state) const {
    if (pairsDone_ == 0) return std::nullopt;
    Duration left{};
    // The open pair is counted by its due pages and the loop starts after it. While its first
    // result page is unread, the loop starts at the pair itself and estimates it whole.
    int notStarted = pairIndex_ + 1;
    if (pairOpen_) {
        const int due = DetailsDue(state);
        if (due < 0)
            notStarted = pairIndex_;
        else
            left += due * (pairDetails_.Count > 0 ? pairDetails_.Value()
                                                  : DetailTime(CategoryOf(pairIndex_)));
    }
    for (int pair = notStarted; pair < pairsTotal_; ++pair) left += PairTime(pair);
    return left;
}

WholeRunProgress RunProgress::Snapshot(const RunState& state, int recordsInFile) const {
    WholeRunProgress progress;
    progress.PairsDone = pairsDone_;
    progress.PairsTotal = pairsTotal_;
    progress.RecordsInFile = recordsInFile;
    progress.PagesRead = state.PagesRead;
    progress.Elapsed = std::chrono::duration_cast<std::chrono::seconds>(Now() - runStart_);
    // 15 done and 105 due give 0.125. The second test keeps a pair without salons from dividing 0
    // by 0.
    if (const int due = DetailsDue(state); due >= 0 && state.DoneCount + due > 0)
        progress.PairShare = static_cast<double>(state.DoneCount) / (state.DoneCount + due);
    if (const std::optional<Duration> left = Left(state))
        progress.Left = std::chrono::round<std::chrono::seconds>(*left);
    return progress;
}

}  // namespace kel

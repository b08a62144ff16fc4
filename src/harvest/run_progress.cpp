/*
 * Estimates how long a run over pairs of category and area still takes, from what its salons and
 * pairs have taken so far, and words the result as text. The calls come in the order of the walk:
 * BeginRun, then for each pair BeginPair, DetailRead or DetailCopied for its salons, and EndPair,
 * with BeginWait and EndWait marking the waits so that they stay out of the means. Snapshot turns
 * the means, the caller's counts and the retries due into a WholeRunProgress. LeftAt and
 * WholeRunText then age that value by the seconds passed, without needing the RunProgress again.
 */
#include "harvest/run_progress.h"

#include <algorithm>
#include <cstdio>

#include "extract/category.h"
#include "harvest/run/run_state.h"
#include "net/pacing.h"

namespace kel {

// Pairs and retry pages weigh the same: 3 of 10 pairs done, half of the fourth, and 1 of 2 retries
// done give 4.5 / 12 = 0.375.
double WholeRunProgress::Fraction() const {
    const int total = PairsTotal + RetriesDone + RetriesDue;
    if (total <= 0) return 0.0;
    return std::clamp((PairsDone + PairShare + RetriesDone) / total, 0.0, 1.0);
}

std::string ClockText(std::chrono::seconds duration) {
    const long long seconds = std::max<long long>(duration.count(), 0);
    char text[32];
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", seconds / 3600, seconds / 60 % 60,
                  seconds % 60);
    return text;
}

std::optional<std::chrono::seconds> LeftAt(const WholeRunProgress& progress,
                                           std::chrono::seconds since) {
    using std::chrono::seconds;
    if (!progress.Left) return std::nullopt;
    seconds left = *progress.Left - since;
    // The estimate can rise while a page is slow. With 100 s left and 90 s after the pending page,
    // 4 s on gives 96 s, but at 12 s the floor of 90 + 18 = 108 s wins.
    if (progress.AfterPending) {
        seconds floor = *progress.AfterPending;
        if (since >= SlowPageAfter) floor += std::max(PageStallLimit - since, seconds(0));
        left = std::max(left, floor);
    }
    // The run is still going: some of it is left.
    if (*progress.Left > seconds(0)) left = std::max(left, seconds(1));
    return std::max(left, seconds(0));
}

std::string WaitText(RunWait wait, std::chrono::seconds left) {
    if (wait == RunWait::None || left <= std::chrono::seconds(0)) return {};
    // A cool-down in whole minutes, rounded up, as the status line tells it.
    if (wait == RunWait::CoolDown)
        return "再開待ち " + std::to_string(std::chrono::ceil<std::chrono::minutes>(left).count()) +
               "分";
    return "再試行待ち " + std::to_string(left.count()) + "秒";
}

std::string WholeRunText(const WholeRunProgress& progress, std::chrono::seconds since,
                         bool compact) {
    std::string text = std::string(compact ? "" : "全体 ") + std::to_string(progress.PairsDone) +
                       "/" + std::to_string(progress.PairsTotal) + "組・" +
                       std::to_string(progress.RecordsInFile) + "件・";
    if (!compact) text += "経過 " + ClockText(progress.Elapsed + since) + "・";
    const std::string waiting = WaitText(progress.Waiting, progress.WaitLeft - since);
    const std::string waitingPart = waiting.empty() ? "" : "（" + waiting + "）";
    const std::optional<std::chrono::seconds> left = LeftAt(progress, since);
    if (!left) return text + "残り 算出中" + waitingPart;
    return text + "残り約 " + ClockText(*left) + waitingPart;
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

// The pair index, the counts and the means are not reset here, so each run needs a RunProgress of
// its own. Areas run fastest in the numbering of pairs: with 3 areas, pair 4 is categories_[1] and
// areas_[1].
void RunProgress::BeginRun(std::vector<int> categories, std::vector<int> areas, bool allPages,
                           bool searching) {
    runStart_ = Now();
    categories_ = std::move(categories);
    areas_ = std::move(areas);
    pairsTotal_ = static_cast<int>(categories_.size() * areas_.size());
    allPages_ = allPages;
    searching_ = searching;
}

void RunProgress::BeginPair() {
    ++pairIndex_;
    // A pair past the last stays closed, which keeps CategoryOf and AreaOf from reading beyond
    // their lists.
    pairOpen_ = pairIndex_ < pairsTotal_;
    pairStart_ = Now();
    pairDetails_ = {};
    pairWaits_.clear();
}

void RunProgress::EndPair(bool whole) {
    // A wait still under way must be closed first, or WaitedSince would miss it and its time would
    // count as the pair's own.
    EndWait();
    if (!pairOpen_) return;
    pairOpen_ = false;
    // Counted even when the pair is not whole: it is over for the progress shown and only adds
    // nothing to the pair means below.
    ++pairsDone_;
    // A search reads no clinics: such a pair tells nothing of the others.
    if ((searching_ && IsClinic(CategoryOf(pairIndex_))) || !whole) return;
    // An outage says nothing of the time the pairs after it take.
    beyondSalons_.Add(std::max(Now() - pairStart_ - pairDetails_.Sum - WaitedSince(pairStart_),
                               Duration::zero()));
    detailsPerPair_.Add(pairDetails_.Count);
    byArea_[AreaOf(pairIndex_)].Add(pairDetails_.Count);
    pairsDoneList_.push_back({CategoryOf(pairIndex_), AreaOf(pairIndex_), pairDetails_.Count});
    // The area means change as pairs end, so the scales are worked out anew from the whole list.
    // Where two categories read 30 and 10 salons in one area, its mean is 20 and their scales are
    // 1.5 and 0.5; areas that held no salons give 1.0 instead of a division by zero.
    std::map<int, std::pair<double, double>> sums;  // by category: its salons, its areas' means
    for (const PairDone& done : pairsDoneList_) {
        sums[done.Category].first += done.Salons;
        sums[done.Category].second += byArea_[done.Area].Value();
    }
    for (const auto& [category, sum] : sums)
        categoryScale_[category] = sum.second > 0 ? sum.first / sum.second : 1.0;
}

void RunProgress::DetailRead(SteadyClock::time_point started) {
    if (!pairOpen_) return;
    // Waits within the salon's time are taken out, but they must have been ended by now:
    // WaitedSince knows ended waits only.
    const Duration taken = std::max(Now() - started - WaitedSince(started), Duration::zero());
    const int category = CategoryOf(pairIndex_);
    details_.Add(taken);
    detailPauses_.Add(PausesPerSalon(category));
    byCategory_[category].Add(taken);
    pairDetails_.Add(taken);
}

void RunProgress::DetailCopied() {
    if (!pairOpen_) return;
    details_.Add(Duration::zero());
    // A copied salon was due no pauses either. When every salon was copied this sum stays zero,
    // which DetailTime tests before it divides.
    detailPauses_.Add(Duration::zero());
    byCategory_[CategoryOf(pairIndex_)].Add(Duration::zero());
    pairDetails_.Add(Duration::zero());
}

void RunProgress::BeginWait(RunWait wait, std::chrono::milliseconds length) {
    EndWait();
    if (wait == RunWait::None) return;
    wait_ = wait;
    waitStart_ = Now();
    waitLength_ = length;
}

void RunProgress::EndWait() {
    if (wait_ == RunWait::None) return;
    // Capped at the planned length, so that work done before a late EndWait is not taken for
    // waiting: a 30 s wait ended after 34 s counts 30 s.
    pairWaits_.emplace_back(waitStart_, std::min(Now() - waitStart_, waitLength_));
    wait_ = RunWait::None;
}

RunProgress::Duration RunProgress::WaitedSince(SteadyClock::time_point since) const {
    Duration waited{};
    for (const auto& [start, length] : pairWaits_)
        if (start >= since) waited += length;
    return waited;
}

// With every page followed, 20 salons found, 57 reported and 12 done leave 45 due; once the last
// page is known and 55 were found in all, 43 are due.
int RunProgress::DetailsDue(const RunState& state) const {
    if (!pairOpen_ || state.DetailsFound < 0) return -1;
    // With every page followed the count reported is due, until the last page
    // is known: then only what the pages held.
    const int expected = allPages_ && !state.LastPage
                             ? std::max(state.DetailsFound, state.ResultCount)
                             : state.DetailsFound;
    return std::max(expected - state.DoneCount, 0);
}

RunProgress::Duration RunProgress::DetailTime(int category) const {
    if (const auto seen = byCategory_.find(category); seen != byCategory_.end())
        return seen->second.Value();
    if (details_.Count == 0) return PausesPerSalon(category);
    // Every salon so far was copied: a salon costs nothing.
    if (detailPauses_.Sum == Duration::zero()) return details_.Value();
    // Stretches the mean time by the pauses due: salons that took 6 s with 2 s of pauses make 9 s
    // for a category due 3 s. The test above keeps the divisor from being zero.
    const double scale = std::chrono::duration<double>(PausesPerSalon(category)) /
                         std::chrono::duration<double>(detailPauses_.Value());
    return std::chrono::duration_cast<Duration>(details_.Value() * scale);
}

RunProgress::Duration RunProgress::PairTime(int category, int area) const {
    if (searching_ && IsClinic(category)) return {};
    const auto seen = byArea_.find(area);
    const auto scale = categoryScale_.find(category);
    const double salons = (seen != byArea_.end() ? seen->second.Value() : detailsPerPair_.Value()) *
                          (scale != categoryScale_.end() ? scale->second : 1.0);
    return beyondSalons_.Value() +
           std::chrono::duration_cast<Duration>(DetailTime(category) * salons);
}

std::optional<RunProgress::Duration> RunProgress::Left(const RunState& state) const {
    if (pairsDone_ == 0) return std::nullopt;
    Duration left{};
    int notStarted = pairIndex_ + 1;
    if (pairOpen_) {
        // -1 means the open pair has no result page read yet, so the loop below estimates it as a
        // whole pair. Otherwise only its salons due are added, at this pair's own pace once it has
        // one salon counted.
        const int due = DetailsDue(state);
        if (due < 0)
            notStarted = pairIndex_;
        else
            left += due * (pairDetails_.Count > 0 ? pairDetails_.Value()
                                                  : DetailTime(CategoryOf(pairIndex_)));
    }
    for (int pair = notStarted; pair < pairsTotal_; ++pair)
        left += PairTime(CategoryOf(pair), AreaOf(pair));
    for (const RetryDue& due : retriesDue_) left += RetryTime(due);
    return left;
}

RunProgress::Duration RunProgress::RetryTime(const RetryDue& due) const {
    if (!due.Listing) return DetailTime(due.CategoryIndex);
    if (due.Salons == RetryDue::Unknown) return PairTime(due.CategoryIndex, due.AreaIndex);
    return beyondSalons_.Value() +
           std::chrono::duration_cast<Duration>(DetailTime(due.CategoryIndex) * due.Salons);
}

WholeRunProgress RunProgress::Snapshot(const RunState& state, int recordsInFile) const {
    WholeRunProgress progress;
    progress.PairsDone = pairsDone_;
    progress.PairsTotal = pairsTotal_;
    progress.RecordsInFile = recordsInFile;
    progress.PagesRead = state.PagesRead;
    progress.RetriesDue = static_cast<int>(retriesDue_.size());
    progress.RetriesDone = std::max(state.RetryTotal - progress.RetriesDue, 0);
    progress.Elapsed = std::chrono::duration_cast<std::chrono::seconds>(Now() - runStart_);
    // DetailsDue is -1 between pairs, so a pair already in PairsDone adds no share as well. 12
    // done and 45 due give 12 / 57, about 0.21.
    if (const int due = DetailsDue(state); due >= 0 && state.DoneCount + due > 0)
        progress.PairShare = static_cast<double>(state.DoneCount) / (state.DoneCount + due);
    const Duration waitLeft = wait_ == RunWait::None
                                  ? Duration::zero()
                                  : std::max(waitLength_ - (Now() - waitStart_), Duration::zero());
    if (waitLeft > Duration::zero()) {
        progress.Waiting = wait_;
        progress.WaitLeft = std::chrono::ceil<std::chrono::seconds>(waitLeft);
    }
    if (const std::optional<Duration> left = Left(state)) {
        progress.Left = std::chrono::round<std::chrono::seconds>(*left + waitLeft);
        // The page due next: a salon of the pair being read, else of the next pair.
        const int pair = std::min(pairIndex_ + (pairOpen_ ? 0 : 1), pairsTotal_ - 1);
        const Duration pending =
            pair >= 0 && !categories_.empty() ? DetailTime(CategoryOf(pair)) : Duration::zero();
        // The wait is part of Left but not of this: 100 s of work, a 20 s wait and a pending page
        // of 4 s give Left 120 s and AfterPending 96 s.
        progress.AfterPending =
            std::chrono::round<std::chrono::seconds>(std::max(*left - pending, Duration::zero()));
    }
    return progress;
}

}  // namespace kel

// The whole run's progress for the front ends: pairs done of all pairs, salons in
// the file, pages read, the time the run has taken and an estimate of the time
// it has left.
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace kel {

struct RunState;

using SteadyClock = std::chrono::steady_clock;
// Where a run's times come from: the steady clock, or a test's own.
using ClockSource = std::function<SteadyClock::time_point()>;

// What the front ends show of the whole run at one moment.
struct WholeRunProgress {
    int PairsDone = 0;
    int PairsTotal = 0;
    double PairShare = 0.0;  // the part of the pair being read that is done, 0 to 1
    int RecordsInFile = 0;   // the records of a file carried on from included
    int PagesRead = 0;
    std::chrono::seconds Elapsed{0};
    std::optional<std::chrono::seconds> Left;  // empty until a first pair is done

    // The share of the whole run done, 0 to 1, for progress bars.
    double Fraction() const;
};

// "全体 3/30組・120件・経過 0:01:23・残り約 0:02:10", or "残り 算出中" before the first
// pair is done; `compact`, for a narrow line: "3/30組・120件・残り約 0:02:10".
// `since` is the time that has passed since `progress` was taken: the elapsed
// time grows by it and the time left shrinks by it.
std::string WholeRunText(const WholeRunProgress& progress,
                         std::chrono::seconds since = std::chrono::seconds(0),
                         bool compact = false);

// "H:MM:SS", the hours as many as there are.
std::string ClockText(std::chrono::seconds duration);

// Keeps the times of a run on the worker and estimates what is left. The pair
// being read still has its detail pages due (those its result pages have
// shown, or with every page followed the count they report). A pair not
// started has the detail pages of the pairs done in its area (a big prefecture
// is big in every category), or of all pairs done when none of its area is,
// besides the time a pair takes beyond its salons. A salon takes what the
// salons of its category took; in a category not reached yet, what the run's
// salons took, scaled by the pauses its pages are due (a salon category's
// salon also has a telephone sub-page).
class RunProgress {
public:
    explicit RunProgress(ClockSource clock = SteadyClock::now);

    SteadyClock::time_point Now() const { return clock_(); }

    // The run walks each of `categories` for every area of `areas`, in this
    // order; `searching`: the new-listing search, which reads no clinics.
    void BeginRun(std::vector<int> categories, std::vector<int> areas, bool allPages,
                  bool searching);
    void BeginPair();
    void EndPair();
    // A salon's pages were read and its record written; `started` is when its
    // first page was asked for.
    void DetailRead(SteadyClock::time_point started);

    // The progress now, from the counts of the pair in `state`.
    WholeRunProgress Snapshot(const RunState& state, int recordsInFile) const;

private:
    using Duration = SteadyClock::duration;
    template <typename T>
    struct Mean {
        T Sum{};
        int Count = 0;
        void Add(T value) {
            Sum += value;
            ++Count;
        }
        T Value() const { return Count > 0 ? Sum / Count : T{}; }
    };

    int CategoryOf(int pair) const { return categories_[pair / areas_.size()]; }
    int AreaOf(int pair) const { return areas_[pair % areas_.size()]; }
    // The detail pages still due in the pair being read; -1 while its first
    // result page has not been read (the pair then counts as not started).
    int DetailsDue(const RunState& state) const;
    Duration DetailTime(int category) const;
    Duration PairTime(int pair) const;
    std::optional<Duration> Left(const RunState& state) const;

    ClockSource clock_;
    SteadyClock::time_point runStart_;
    SteadyClock::time_point pairStart_;
    std::vector<int> categories_;
    std::vector<int> areas_;
    int pairsTotal_ = 0;
    int pairsDone_ = 0;
    int pairIndex_ = -1;  // of the pair begun last
    bool pairOpen_ = false;
    bool allPages_ = false;
    bool searching_ = false;
    Mean<Duration> beyondSalons_;               // of each pair done, its time beyond its salons
    Mean<double> detailsPerPair_;               // salons read by each pair done
    std::map<int, Mean<double>> byArea_;        // the same, by area
    Mean<Duration> details_;                    // every salon read
    Mean<Duration> detailPauses_;               // the pauses their pages were due
    std::map<int, Mean<Duration>> byCategory_;  // the salons read, by category
    Mean<Duration> pairDetails_;                // the salons read in the pair being read
};

}  // namespace kel

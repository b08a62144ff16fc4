// The whole run's progress for the front ends: pairs done of all pairs, salons in
// the file, pages read, the time the run has taken and an estimate of the time
// it has left.
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kel {

struct RunState;

using SteadyClock = std::chrono::steady_clock;
// Where a run's times come from: the steady clock, or a test's own.
using ClockSource = std::function<SteadyClock::time_point()>;

// What the run is waiting for, when it waits.
enum class RunWait {
    None,
    CoolDown,  // the portal is given time: nothing is requested until it is over
    Retry,     // a page that failed for a moment is tried again after a wait
};

// A page noted for the second try at the end of the run, as the time left
// counts it: a salon's page, or a listing or search page with the salons its
// pair still had to read (Unknown: as many as the pairs of its area give).
struct RetryDue {
    int CategoryIndex = 0;
    int AreaIndex = 0;
    bool Listing = false;
    static constexpr int Unknown = -1;
    int Salons = Unknown;
};

// What the front ends show of the whole run at one moment.
struct WholeRunProgress {
    int PairsDone = 0;
    int PairsTotal = 0;
    double PairShare = 0.0;  // the part of the pair being read that is done, 0 to 1
    int RecordsInFile = 0;   // the records of a file carried on from included
    int PagesRead = 0;
    // Pages for the second try: still due, and tried again already. They are
    // part of the run, so the bar waits for them too.
    int RetriesDue = 0;
    int RetriesDone = 0;
    std::chrono::seconds Elapsed{0};
    std::optional<std::chrono::seconds> Left;  // empty until a first pair is done
    // The wait under way and the rest of it; Left includes it.
    RunWait Waiting = RunWait::None;
    std::chrono::seconds WaitLeft{0};
    // What is left once the page due next has come: a page slow to come holds
    // the time left at least there, plus the rest of its stall limit.
    std::optional<std::chrono::seconds> AfterPending;

    // The share of the whole run done, 0 to 1, for progress bars: the pairs and
    // the pages of the second try.
    double Fraction() const;
};

// A page that has not come after this long is slow: from then on the time left
// counts the rest of its stall limit (the window says 応答を待っています… too).
inline constexpr std::chrono::seconds SlowPageAfter{5};
// The longest a page may go without a byte before its download is abandoned.
inline constexpr std::chrono::seconds PageStallLimit{30};

// The time left `since` after `progress` was taken: the estimate less the time
// passed, but never below what is left once the page due has come, nor, for a
// page slower than SlowPageAfter, below that plus the rest of its stall limit;
// never 0 while the estimate had time left. Empty while there is no estimate.
std::optional<std::chrono::seconds> LeftAt(const WholeRunProgress& progress,
                                           std::chrono::seconds since);

// "全体 3/30組・120件・経過 0:01:23・残り約 0:02:10", or "残り 算出中" before the first
// pair is done; during a wait what it waits for follows: "（再開待ち 3分）",
// "（再試行待ち 18秒）". `compact`, for a narrow line: "3/30組・120件・残り約 0:02:10".
// `since` is the time that has passed since `progress` was taken: the elapsed
// time grows by it and the time left shrinks by it (LeftAt).
std::string WholeRunText(const WholeRunProgress& progress,
                         std::chrono::seconds since = std::chrono::seconds(0),
                         bool compact = false);

// "再開待ち 3分" or "再試行待ち 18秒" for a wait with `left` of it to go; empty
// when there is none.
std::string WaitText(RunWait wait, std::chrono::seconds left);

// "H:MM:SS", the hours as many as there are.
std::string ClockText(std::chrono::seconds duration);

// Keeps the times of a run on the worker and estimates what is left. The pair
// being read still has its detail pages due (those its result pages have
// shown, or with every page followed the count they report). A pair not
// started has the detail pages of the pairs done in its area (a big prefecture
// is big in every category), or of all pairs done when none of its area is,
// scaled by how its category's pairs done compare with their areas, besides
// the time a pair takes beyond its salons. A salon takes what the
// salons of its category took; in a category not reached yet, what the run's
// salons took, scaled by the pauses its pages are due (a salon category's
// salon also has a telephone sub-page). A wait under way (a cool-down, a page's
// retry) is added whole, and the pages noted for the second try each take what
// a page of their kind takes; waits are left out of what pairs and salons took.
class RunProgress {
public:
    explicit RunProgress(ClockSource clock = SteadyClock::now);

    SteadyClock::time_point Now() const { return clock_(); }

    // The run walks each of `categories` for every area of `areas`, in this
    // order; `searching`: the new-listing search, which reads no clinics.
    void BeginRun(std::vector<int> categories, std::vector<int> areas, bool allPages,
                  bool searching);
    void BeginPair();
    // `whole`: its result pages were all read. A pair cut short by a listing or
    // search page that failed says nothing of how many salons pairs hold (the
    // second try reads the rest of it).
    void EndPair(bool whole = true);
    // A salon's pages were read and its record written; `started` is when its
    // first page was asked for.
    void DetailRead(SteadyClock::time_point started);
    // A salon of an update run whose record was copied from the earlier list:
    // it took no page and no time. Copied salons are spread over every pair, so
    // they count as salons that cost nothing, and an update's salons still due
    // take what its salons took on average, copies included.
    void DetailCopied();
    // A wait of `length` begins now; the one before, if any, has ended.
    void BeginWait(RunWait wait, std::chrono::milliseconds length);
    // The wait under way has ended (also when it was cut short).
    void EndWait();
    RunWait Waiting() const { return wait_; }
    // The pages the second try will read: those noted so far during the walk,
    // and during the second try those from the one being read on.
    void SetRetriesDue(std::vector<RetryDue> due) { retriesDue_ = std::move(due); }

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
    Duration PairTime(int category, int area) const;
    std::optional<Duration> Left(const RunState& state) const;
    Duration RetryTime(const RetryDue& due) const;
    // Of the pair's waits, the time waited since `since`.
    Duration WaitedSince(SteadyClock::time_point since) const;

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
    Mean<Duration> beyondSalons_;         // of each pair done, its time beyond its salons
    Mean<double> detailsPerPair_;         // salons read by each pair done
    std::map<int, Mean<double>> byArea_;  // the same, by area
    // Each pair done: its category, its area and the salons it read.
    struct PairDone {
        int Category;
        int Area;
        int Salons;
    };
    std::vector<PairDone> pairsDoneList_;
    // How many salons a category's pairs have against the mean of their areas
    // (a category of few salons has few in every area); 1 when none is done.
    std::map<int, double> categoryScale_;
    Mean<Duration> details_;                    // every salon read
    Mean<Duration> detailPauses_;               // the pauses their pages were due
    std::map<int, Mean<Duration>> byCategory_;  // the salons read, by category
    Mean<Duration> pairDetails_;                // the salons read in the pair being read
    RunWait wait_ = RunWait::None;
    SteadyClock::time_point waitStart_;
    Duration waitLength_{};
    // The pair's waits that have ended: when each began and how long it took.
    std::vector<std::pair<SteadyClock::time_point, Duration>> pairWaits_;
    std::vector<RetryDue> retriesDue_;
};

}  // namespace kel

// The whole run's progress and its time left, on a clock the test moves.
#include "harvest/run_progress.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "harvest/run_state.h"

namespace kel {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

struct FakeClock {
    SteadyClock::time_point Now{};
    ClockSource Source() {
        return [this] { return Now; };
    }
};

// The pair being read when the progress is taken.
struct OpenPair {
    int Found = RunState::NotYetRead;   // detail pages its result pages have shown
    int Reported = 0;                   // the count they report
    std::vector<milliseconds> Details;  // the time each salon read so far took
};

struct Case {
    const char* Name;
    int Categories;
    std::vector<int> Areas;
    bool AllPages;
    std::vector<seconds> PairsDone;  // in walking order
    std::optional<OpenPair> Open;
    std::optional<seconds> Left;
    double Share;  // of the open pair
};

TEST(RunProgressTest, EstimatesTheTimeLeftFromPairsDoneAndPagesDue) {
    const Case cases[] = {
        {"nothing done yet",
         2,
         {0, 1},
         false,
         {},
         OpenPair{3, 40, {milliseconds(800)}},
         std::nullopt,
         1.0 / 3},
        {"each pair left takes the mean of those done",
         1,
         {0, 1, 2, 3},
         false,
         {seconds(10), seconds(20)},
         std::nullopt,
         seconds(30),
         0.0},
        {"a pair whose page is not read yet counts as not started",
         1,
         {0, 1, 2},
         false,
         {seconds(6)},
         OpenPair{},
         seconds(12),
         0.0},
        {"the details due in the open pair take what its salons took",
         1,
         {0, 1, 2},
         false,
         {seconds(6)},
         OpenPair{5, 67, {seconds(2), seconds(4)}},
         seconds(3 * 3 + 6),
         0.4},
        {"a salon of a run without any salon read yet takes the detail pause",
         2,
         {0, 1},
         false,
         {seconds(9)},
         OpenPair{4, 4, {}},
         seconds(4 * 1 / 2 + 9 + 9),
         0.0},
        {"a first-page run counts the links shown, not the count reported",
         1,
         {0, 1},
         false,
         {seconds(5)},
         OpenPair{2, 1200, {seconds(1)}},
         seconds(1),
         0.5},
        {"an every-page run counts what the pages report",
         1,
         {0, 1},
         true,
         {seconds(5)},
         OpenPair{20, 50, {seconds(1), seconds(1)}},
         seconds(48),
         2.0 / 50},
        {"the open pair is done to its last page",
         1,
         {0, 1, 2},
         false,
         {seconds(4)},
         OpenPair{1, 1, {seconds(3)}},
         seconds(4),
         1.0},
        {"a pair reporting nothing is as good as done",
         1,
         {0, 1},
         false,
         {seconds(4)},
         OpenPair{0, 0, {}},
         seconds(0),
         0.0},
        // Areas 0 and 1 of the first category took 2 and 20 s; the second category
        // takes as long in each area.
        {"a pair left takes the mean of its area",
         2,
         {0, 1},
         false,
         {seconds(2), seconds(20)},
         OpenPair{},
         seconds(22),
         0.0},
        {"an area without a pair done takes the mean of all",
         1,
         {0, 1, 2},
         false,
         {seconds(2), seconds(20)},
         std::nullopt,
         seconds(11),
         0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        FakeClock clock;
        RunProgress progress(clock.Source());
        RunState state;
        progress.BeginRun(c.Categories, c.Areas, c.AllPages);
        for (seconds pair : c.PairsDone) {
            progress.BeginPair();
            clock.Now += pair;
            progress.EndPair();
        }
        if (c.Open) {
            progress.BeginPair();
            state.DetailsFound = c.Open->Found;
            state.ResultCount = c.Open->Reported;
            for (milliseconds detail : c.Open->Details) {
                const SteadyClock::time_point started = clock.Now;
                clock.Now += detail;
                progress.DetailRead(started);
                ++state.DoneCount;
            }
        }
        const SteadyClock::duration elapsed = clock.Now - SteadyClock::time_point{};
        state.PagesRead = 17;
        const WholeRunProgress now = progress.Snapshot(state, 42);
        EXPECT_EQ(now.Left, c.Left);
        EXPECT_DOUBLE_EQ(now.PairShare, c.Share);
        EXPECT_EQ(now.PairsDone, static_cast<int>(c.PairsDone.size()));
        EXPECT_EQ(now.PairsTotal, c.Categories * static_cast<int>(c.Areas.size()));
        EXPECT_EQ(now.RecordsInFile, 42);
        EXPECT_EQ(now.PagesRead, 17);
        EXPECT_EQ(now.Elapsed, std::chrono::duration_cast<seconds>(elapsed));
    }
}

TEST(RunProgressTest, TheFirstSalonsOfAPairTakeWhatTheRunsSalonsTook) {
    FakeClock clock;
    RunProgress progress(clock.Source());
    progress.BeginRun(1, {0, 1}, false);
    progress.BeginPair();
    for (seconds detail : {seconds(1), seconds(3)}) {
        const SteadyClock::time_point started = clock.Now;
        clock.Now += detail;
        progress.DetailRead(started);
    }
    progress.EndPair();
    progress.BeginPair();
    RunState state;
    state.DetailsFound = 8;
    EXPECT_EQ(progress.Snapshot(state, 0).Left, seconds(16));
}

TEST(RunProgressTest, TextTellsPairsRecordsElapsedAndLeft) {
    WholeRunProgress progress;
    progress.PairsDone = 3;
    progress.PairsTotal = 282;
    progress.RecordsInFile = 1205;
    progress.Elapsed = seconds(83);
    EXPECT_EQ(WholeRunText(progress), "全体 3/282組・1205件・経過 0:01:23・残り 算出中");
    progress.Left = seconds(36 * 3600 + 5 * 60 + 9);
    EXPECT_EQ(WholeRunText(progress), "全体 3/282組・1205件・経過 0:01:23・残り約 36:05:09");
    // Time passed since the progress was taken: more elapsed, less left, never below 0.
    progress.Left = seconds(10);
    EXPECT_EQ(WholeRunText(progress, seconds(12)),
              "全体 3/282組・1205件・経過 0:01:35・残り約 0:00:00");
}

TEST(RunProgressTest, FractionCountsPairsDoneAndThePartOfTheOpenOne) {
    WholeRunProgress progress;
    EXPECT_EQ(progress.Fraction(), 0.0);  // no pair at all
    progress.PairsTotal = 4;
    progress.PairsDone = 1;
    progress.PairShare = 0.5;
    EXPECT_DOUBLE_EQ(progress.Fraction(), 1.5 / 4);
    progress.PairsDone = 4;
    EXPECT_DOUBLE_EQ(progress.Fraction(), 1.0);
}

}  // namespace
}  // namespace kel

// The whole run's progress and its time left, on a clock the test moves.
#include "harvest/run_progress.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "harvest/run/run_state.h"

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

// A pair done: its time beyond its salons, and the time of each salon.
struct DonePair {
    seconds Beyond;
    std::vector<milliseconds> Salons = {};
};

// The pair being read when the progress is taken.
struct OpenPair {
    int Found = RunState::NotYetRead;  // detail pages its result pages have shown
    int Reported = 0;                  // the count they report
    std::vector<milliseconds> Salons;  // the time each salon read so far took
};

struct Case {
    const char* Name;
    std::vector<int> Categories;
    std::vector<int> Areas;
    bool AllPages;
    std::vector<DonePair> Done;  // in walking order
    std::optional<OpenPair> Open;
    std::optional<seconds> Left;
    double Share;  // of the open pair
};

// A salon of a hair or clinic listing is due 500 ms of pauses, one of the other
// categories 800 ms (its telephone sub-page too).
TEST(RunProgressTest, EstimatesTheTimeLeftFromPairsDoneAndPagesDue) {
    const milliseconds s1(1000);
    const Case cases[] = {
        {"nothing done yet",
         {0},
         {0, 1},
         false,
         {},
         OpenPair{3, 40, {milliseconds(800)}},
         std::nullopt,
         1.0 / 3},
        {"each pair left takes the mean of those done",
         {0},
         {0, 1, 2, 3},
         false,
         {{seconds(10)}, {seconds(20)}},
         std::nullopt,
         seconds(30),
         0.0},
        {"a pair whose page is not read yet counts as not started",
         {0},
         {0, 1, 2},
         false,
         {{seconds(6)}},
         OpenPair{},
         seconds(12),
         0.0},
        {"the salons due in the open pair take what its salons took",
         {0},
         {0, 1, 2},
         false,
         {{seconds(6)}},
         OpenPair{5, 67, {seconds(2), seconds(4)}},
         seconds(3 * 3 + 6),
         0.4},
        {"a salon of a run without any salon read yet takes its pauses",
         {0, 1},
         {0, 1},
         false,
         {{seconds(9)}},
         OpenPair{4, 4, {}},
         seconds(4 / 2 + 9 + 9),
         0.0},
        {"a first-page run counts the links shown, not the count reported",
         {0},
         {0, 1},
         false,
         {{seconds(5)}},
         OpenPair{2, 1200, {s1}},
         seconds(1),
         0.5},
        {"an every-page run counts what the pages report",
         {0},
         {0, 1},
         true,
         {{seconds(5)}},
         OpenPair{20, 50, {s1, s1}},
         seconds(48),
         2.0 / 50},
        {"the open pair is read to its last salon",
         {0},
         {0, 1, 2},
         false,
         {{seconds(4)}},
         OpenPair{1, 1, {seconds(3)}},
         seconds(4),
         1.0},
        {"a pair reporting nothing is as good as done",
         {0},
         {0, 1},
         false,
         {{seconds(4)}},
         OpenPair{0, 0, {}},
         seconds(0),
         0.0},
        // Area 1 gave ten salons in the first category: it gives ten in the second.
        {"a pair left has as many salons as the pairs of its area",
         {0, 5},
         {0, 1},
         false,
         {{seconds(1), {s1}}, {seconds(1), std::vector(10, s1)}},
         OpenPair{},
         seconds((1 + 1) + (1 + 10)),
         0.0},
        // Nail salons gave 2 where their area's mean is 3: 東京都's 8 become 16/3.
        {"a pair left is scaled by how its category's pairs compare with their areas",
         {0, 1},
         {0, 1},
         false,
         {{seconds(1), std::vector(4, s1)},
          {seconds(1), std::vector(8, s1)},
          {seconds(1), std::vector(2, s1)}},
         std::nullopt,
         seconds(1 + 16 / 3),
         0.0},
        {"an area without a pair done has the mean of all",
         {0},
         {0, 1, 2},
         false,
         {{seconds(1), {s1, s1}}, {seconds(1), std::vector(4, s1)}},
         std::nullopt,
         seconds(1 + 3),
         0.0},
        // Nail salons took 1.6 s, twice their pauses: a clinic is due 500 ms of
        // pauses, so it takes 1 s.
        {"a category not reached yet takes the run's salon time scaled by its pauses",
         {1, 5},
         {0},
         false,
         {{seconds(1), std::vector(2, milliseconds(1600))}},
         OpenPair{},
         seconds(1 + 2 * 1),
         0.0},
        // Nail salons took 1 s like hair salons, not the 1.6 s their pauses suggest.
        {"a category reached takes what its salons took",
         {0, 1},
         {0, 1},
         false,
         {{seconds(1), {s1, s1}}, {seconds(1), {s1, s1}}, {seconds(1), {s1, s1}}},
         OpenPair{},
         seconds(1 + 2),
         0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        FakeClock clock;
        RunProgress progress(clock.Source());
        RunState state;
        progress.BeginRun(c.Categories, c.Areas, c.AllPages, false);
        const auto readSalons = [&](const std::vector<milliseconds>& salons) {
            for (milliseconds salon : salons) {
                const SteadyClock::time_point started = clock.Now;
                clock.Now += salon;
                progress.DetailRead(started);
            }
        };
        for (const DonePair& pair : c.Done) {
            progress.BeginPair();
            clock.Now += pair.Beyond;
            readSalons(pair.Salons);
            progress.EndPair();
        }
        if (c.Open) {
            progress.BeginPair();
            state.DetailsFound = c.Open->Found;
            state.ResultCount = c.Open->Reported;
            readSalons(c.Open->Salons);
            state.DoneCount = static_cast<int>(c.Open->Salons.size());
        }
        const SteadyClock::duration elapsed = clock.Now - SteadyClock::time_point{};
        state.PagesRead = 17;
        const WholeRunProgress now = progress.Snapshot(state, 42);
        EXPECT_EQ(now.Left, c.Left);
        EXPECT_DOUBLE_EQ(now.PairShare, c.Share);
        EXPECT_EQ(now.PairsDone, static_cast<int>(c.Done.size()));
        EXPECT_EQ(now.PairsTotal, static_cast<int>(c.Categories.size() * c.Areas.size()));
        EXPECT_EQ(now.RecordsInFile, 42);
        EXPECT_EQ(now.PagesRead, 17);
        EXPECT_EQ(now.Elapsed, std::chrono::duration_cast<seconds>(elapsed));
    }
}

TEST(RunProgressTest, ASearchReadsNoClinics) {
    FakeClock clock;
    RunProgress progress(clock.Source());
    progress.BeginRun({0, 5}, {0}, false, true);
    progress.BeginPair();
    clock.Now += seconds(7);
    progress.EndPair();
    progress.BeginPair();
    EXPECT_EQ(progress.Snapshot(RunState(), 0).Left, seconds(0));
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
    // Time passed since the progress was taken: more elapsed, less left, never
    // 0 while the run goes on.
    progress.Left = seconds(10);
    EXPECT_EQ(WholeRunText(progress, seconds(12)),
              "全体 3/282組・1205件・経過 0:01:35・残り約 0:00:01");
    // A wait says what it waits for, counting down with the clock.
    progress.Left = seconds(200);
    progress.Waiting = RunWait::CoolDown;
    progress.WaitLeft = seconds(150);
    EXPECT_EQ(WholeRunText(progress, seconds(0), true),
              "3/282組・1205件・残り約 0:03:20（再開待ち 3分）");
    EXPECT_EQ(WholeRunText(progress, seconds(100), true),
              "3/282組・1205件・残り約 0:01:40（再開待ち 1分）");
    EXPECT_EQ(WholeRunText(progress, seconds(150), true), "3/282組・1205件・残り約 0:00:50");
    progress.Waiting = RunWait::Retry;
    progress.WaitLeft = seconds(18);
    progress.Left.reset();
    EXPECT_EQ(WholeRunText(progress, seconds(0), true),
              "3/282組・1205件・残り 算出中（再試行待ち 18秒）");
}

TEST(RunProgressTest, APageSlowToComeHoldsTheTimeLeft) {
    WholeRunProgress progress;
    progress.Left = seconds(20);
    progress.AfterPending = seconds(18);
    const std::pair<int, int> looks[] = {
        {1, 19},                  // the estimate, counting down
        {3, 18},                  // never below what is left once the page has come
        {5, 18 + 25},             // slow: the rest of its stall limit too
        {20, 18 + 10}, {40, 18},  // past the stall limit: the page fails or comes any moment
    };
    for (const auto& [since, left] : looks)
        EXPECT_EQ(LeftAt(progress, seconds(since)), seconds(left)) << since << " s after";
}

// Waits (a cool-down, a page's retry) count whole in the time left but not in
// what the pairs and salons took; the pages noted for the second try are due too.
TEST(RunProgressTest, WaitsAndTheSecondTryCountInTheTimeLeft) {
    FakeClock clock;
    RunProgress progress(clock.Source());
    RunState state;
    progress.BeginRun({0}, {0, 1, 2}, false, false);
    // The first pair: 1 s beyond its salons, a salon of 1 s whose page was
    // tried again after 6 s, and a cool-down of 60 s between pages.
    progress.BeginPair();
    clock.Now += seconds(1);
    SteadyClock::time_point started = clock.Now;
    progress.BeginWait(RunWait::Retry, milliseconds(6000));
    clock.Now += seconds(6);
    progress.EndWait();
    clock.Now += seconds(1);
    progress.DetailRead(started);
    progress.BeginWait(RunWait::CoolDown, milliseconds(60000));
    clock.Now += seconds(60);
    progress.EndPair();
    // Two pairs left of 1 s + 1 salon of 1 s each.
    EXPECT_EQ(progress.Snapshot(state, 1).Left, seconds(4));

    // A cool-down under way in the second pair, 40 s of it to go.
    progress.BeginPair();
    progress.BeginWait(RunWait::CoolDown, milliseconds(60000));
    clock.Now += seconds(20);
    WholeRunProgress now = progress.Snapshot(state, 1);
    EXPECT_EQ(now.Waiting, RunWait::CoolDown);
    EXPECT_EQ(now.WaitLeft, seconds(40));
    EXPECT_EQ(now.Left, seconds(40 + 4));
    EXPECT_EQ(now.AfterPending, seconds(4 - 1));

    // A salon and a listing noted for the second try, with 3 salons to go.
    progress.SetRetriesDue({{0, 0, false}, {0, 1, true, 3}});
    EXPECT_EQ(progress.Snapshot(state, 1).Left, seconds(40 + 4 + 1 + (1 + 3)));
    progress.EndWait();
    EXPECT_EQ(progress.Snapshot(state, 1).Waiting, RunWait::None);
}

// A pair whose listing failed (the second try reads it) tells nothing of what
// the pairs after it hold.
TEST(RunProgressTest, APairCutShortByItsListingIsNotLearnedFrom) {
    FakeClock clock;
    RunProgress progress(clock.Source());
    progress.BeginRun({0}, {0, 1, 2}, false, false);
    progress.BeginPair();
    clock.Now += seconds(1);
    for (int salon = 0; salon < 4; ++salon) {
        const SteadyClock::time_point started = clock.Now;
        clock.Now += seconds(1);
        progress.DetailRead(started);
    }
    progress.EndPair();
    progress.BeginPair();
    clock.Now += milliseconds(100);
    progress.EndPair(false);
    EXPECT_EQ(progress.Snapshot(RunState(), 4).Left, seconds(1 + 4));
}

// An update copies most salons from the earlier list: they cost no time, so
// the salons still due take the average of read and copied ones, and after
// copies only a salon due costs nothing.
TEST(RunProgressTest, SalonsCopiedByAnUpdateCostNothing) {
    FakeClock clock;
    RunProgress progress(clock.Source());
    progress.BeginRun({0}, {0, 1, 2}, false, false);
    // Each pair: 1 s beyond its salons, one salon read in 2 s, three copied.
    const auto readOneCopyThree = [&] {
        progress.BeginPair();
        clock.Now += seconds(1);
        const SteadyClock::time_point started = clock.Now;
        clock.Now += seconds(2);
        progress.DetailRead(started);
        for (int salon = 0; salon < 3; ++salon) progress.DetailCopied();
    };
    readOneCopyThree();
    progress.EndPair();
    readOneCopyThree();
    RunState open;
    open.DetailsFound = 8;
    open.DoneCount = 4;
    // The open pair's 4 salons at 0.5 s, then a pair of 1 s and 4 salons at 0.5 s.
    EXPECT_EQ(progress.Snapshot(open, 8).Left, seconds(2 + 1 + 2));

    FakeClock copiesOnly;
    RunProgress update(copiesOnly.Source());
    update.BeginRun({1}, {0, 1}, false, false);
    update.BeginPair();
    copiesOnly.Now += seconds(1);
    for (int salon = 0; salon < 5; ++salon) update.DetailCopied();
    update.EndPair();
    update.BeginPair();
    RunState listed;
    listed.DetailsFound = 5;
    EXPECT_EQ(update.Snapshot(listed, 5).Left, seconds(0));
}

// With every page followed, a listing whose count says more than its pages
// hold is due no more than they hold once its last page is known.
TEST(RunProgressTest, TheLastPageCapsTheCountReported) {
    FakeClock clock;
    RunProgress progress(clock.Source());
    RunState state;
    progress.BeginRun({0}, {0, 1}, true, false);
    progress.BeginPair();
    progress.EndPair();
    progress.BeginPair();
    state.ResultCount = 67;
    state.DetailsFound = 3;
    state.DoneCount = 1;
    EXPECT_EQ(progress.Snapshot(state, 0).PairShare, 1.0 / 67);
    state.LastPage = true;
    EXPECT_EQ(progress.Snapshot(state, 0).PairShare, 1.0 / 3);
    EXPECT_EQ(progress.Snapshot(state, 0).Left, seconds(1));  // 2 hair salons of 500 ms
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

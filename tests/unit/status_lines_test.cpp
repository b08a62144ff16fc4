// The command line's status lines: redrawn on a terminal, elsewhere one line per
// change and at most one a second, on a clock the test moves.
#include "cli/status_lines.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace kel::cli {
namespace {

using std::chrono::milliseconds;

// The status lines of one stream, written into a temporary file.
class StatusStream {
public:
    // The lambda reads now_ through this on each call, so a later At() moves the clock that lines_
    // sees; the object must therefore stay at one address.
    explicit StatusStream(bool terminal)
        : file_(std::tmpfile(), &std::fclose),
          lines_(file_.get(), terminal, [this] { return now_; }) {}

    void At(int ms) { now_ = SteadyClock::time_point{} + milliseconds(ms); }
    StatusLines& Lines() { return lines_; }
    // Reads the file back from its start. The flush must come before the change from writing to
    // reading, and reading up to EOF leaves the position at the end, where the next status line is
    // then written.
    std::string Text() {
        std::fflush(file_.get());
        std::rewind(file_.get());
        std::string text;
        for (int c; (c = std::fgetc(file_.get())) != EOF;) text += static_cast<char>(c);
        return text;
    }
    // The status part of each line written (before the whole run's part).
    std::vector<std::string> Statuses() {
        std::vector<std::string> statuses;
        const std::string text = Text();
        // Takes only lines closed by a newline, and each must carry the " ［" mark, since the
        // search for it does not stop at end.
        for (std::size_t start = 0, end; (end = text.find('\n', start)) != text.npos;
             start = end + 1)
            statuses.push_back(text.substr(start, text.find(" ［", start) - start));
        return statuses;
    }

private:
    // Members are built in this order and destroyed in reverse: lines_ needs the file open and
    // now_ set, and is gone before the file is closed.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file_;
    SteadyClock::time_point now_{};
    StatusLines lines_;
};

WholeRunProgress Whole(int pairsDone) {
    WholeRunProgress whole;
    whole.PairsDone = pairsDone;
    whole.PairsTotal = 4;
    return whole;
}

TEST(StatusLinesTest, ALogGetsOneLinePerChangeAtMostOneASecond) {
    enum Action { Show, PairStarted, Tick, End };
    // Ms counts from the start of the case, not from the step before. The defaults let a Tick or
    // End be written with its time alone.
    struct Step {
        int Ms;
        Action What;
        const char* Status = "";
        int PairsDone = 0;
    };
    struct Case {
        const char* Name;
        std::vector<Step> Steps;
        std::vector<std::string> Written;
    };
    // In the first case 3/3 replaces the held 2/3 at 600 ms; the line of 0 ms makes 1000 ms the
    // first moment it may go out, and the tick at 1500 ms finds nothing left. The fourth case
    // keeps its text but raises PairsDone from 0 to 1, which is enough for a second line.
    const Case cases[] = {
        {"changes within the second wait, the newest goes out when it is up",
         {{0, Show, "a 1/3"},
          {300, Show, "a 2/3"},
          {600, Show, "a 3/3"},
          {900, Tick},
          {1000, Tick},
          {1500, Tick}},
         {"a 1/3", "a 3/3"}},
        {"a pair's last status goes out before the next pair begins",
         {{0, Show, "a 1/2"},
          {200, Show, "a 2/2"},
          {300, PairStarted},
          {400, Show, "b 0/0", 1},
          {500, End}},
         {"a 1/2", "a 2/2", "b 0/0"}},
        {"the same status again is no change",
         {{0, Show, "a 1/3"}, {1500, Show, "a 1/3"}, {3000, Tick}, {3100, End}},
         {"a 1/3"}},
        {"a pair done with the same text is a change",
         {{0, Show, "a 0/0"}, {1500, Show, "a 0/0", 1}},
         {"a 0/0", "a 0/0"}},
        {"a change after a quiet second goes out at once",
         {{0, Show, "a 1/3"}, {2500, Show, "a 2/3"}},
         {"a 1/3", "a 2/3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        StatusStream stream(false);
        for (const Step& step : c.Steps) {
            stream.At(step.Ms);
            switch (step.What) {
                case Show:
                    stream.Lines().Show(step.Status, Whole(step.PairsDone));
                    break;
                case PairStarted:
                    stream.Lines().PairStarted();
                    break;
                case Tick:
                    stream.Lines().Tick();
                    break;
                case End:
                    stream.Lines().End();
                    break;
            }
        }
        EXPECT_EQ(stream.Statuses(), c.Written);
    }
}

TEST(StatusLinesTest, ATickIsDueOnlyWhileALineIsHeld) {
    StatusStream stream(false);
    EXPECT_FALSE(stream.Lines().NextTick());
    stream.Lines().Show("a 1/3", Whole(0));
    EXPECT_FALSE(stream.Lines().NextTick());  // written at once
    stream.At(400);
    stream.Lines().Show("a 2/3", Whole(0));
    // Due one interval after the line written at 0 ms, not after the change at 400 ms.
    EXPECT_EQ(stream.Lines().NextTick(), SteadyClock::time_point{} + StatusLines::Interval);
}

// A cool-down's status reaches a log at once, however soon after the last line:
// the log must tell why the run then goes quiet for minutes.
TEST(StatusLinesTest, ACoolDownIsWrittenAtOnce) {
    StatusStream stream(false);
    stream.Lines().Show("a 1/3", Whole(0));
    stream.At(100);
    stream.Lines().Show("a 1/3 サイトが応答しません", Whole(0), true);
    EXPECT_EQ(stream.Statuses(), (std::vector<std::string>{"a 1/3", "a 1/3 サイトが応答しません"}));
    EXPECT_FALSE(stream.Lines().NextTick());
}

TEST(StatusLinesTest, ATerminalLineIsRedrawnAsItsClockMovesOn) {
    StatusStream stream(true);
    WholeRunProgress whole = Whole(1);
    whole.RecordsInFile = 5;
    whole.Elapsed = std::chrono::seconds(83);
    whole.Left = std::chrono::seconds(100);
    stream.Lines().Show("ネイルサロン - 東京都 : 1/3件 取得中...", whole);
    // On a terminal a tick is due even with no change held, since the times in the line move on.
    EXPECT_EQ(stream.Lines().NextTick(), SteadyClock::time_point{} + StatusLines::Interval);
    stream.At(2000);
    stream.Lines().Tick();
    stream.Lines().End();
    // Each redraw returns to the line's start and clears it (CR, then ESC [K). The tick at 2000 ms
    // adds 2 s to the elapsed 83 s, giving 0:01:25, and takes them from the 100 s left, giving
    // 0:01:38. End adds just the newline.
    EXPECT_EQ(stream.Text(),
              "\r\033[Kネイルサロン - 東京都 : 1/3件 取得中... ［全体 1/4組・5件・経過 "
              "0:01:23・残り約 0:01:40］"
              "\r\033[Kネイルサロン - 東京都 : 1/3件 取得中... ［全体 1/4組・5件・経過 "
              "0:01:25・残り約 0:01:38］\n");
    EXPECT_FALSE(stream.Lines().NextTick());
}

}  // namespace
}  // namespace kel::cli

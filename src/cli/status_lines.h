// The command line's status line on standard error, the whole run's progress at
// its end. On a terminal it is one line, redrawn in place at every change and
// as its clock moves on. Anywhere else (a log file, a pipe) it is one line per
// change, at most one a second, so that a run of hours leaves a log that can be
// read; a pair's last status is still written before the next pair's, so the
// log keeps what each pair gave.
#pragma once

#include <cstdio>
#include <optional>
#include <string>

#include "harvest/run_progress.h"

namespace kel::cli {

class StatusLines {
public:
    StatusLines(std::FILE* out, bool terminal, ClockSource clock = SteadyClock::now);

    // A new status of the pair being read, with the whole run's progress. One
    // `atOnce` goes out at once, within the second too: a cool-down, which the
    // log must tell whatever comes after it.
    void Show(const std::string& status, const WholeRunProgress& whole, bool atOnce = false);
    // The whole run moved on with no new status (the last pair ended): the last
    // status again, with `whole`.
    void Update(const WholeRunProgress& whole);
    // A new pair begins: a status of the last one not written yet goes out first.
    void PairStarted();
    // Writes what has come due: a held line once its second is up; on a
    // terminal, the line with its clock moved on.
    void Tick();
    // When Tick has something to do next; nothing when it has not.
    std::optional<SteadyClock::time_point> NextTick() const;
    // Writes a held line and ends a terminal's line, before other text or the end.
    void End();

    // The least time between two lines when the stream is not a terminal.
    static constexpr std::chrono::seconds Interval{1};

private:
    std::string Line(SteadyClock::time_point now) const;
    void WriteHeld(SteadyClock::time_point now);
    void Draw(SteadyClock::time_point now);

    std::FILE* out_;
    const bool terminal_;
    ClockSource clock_;
    std::string status_;
    WholeRunProgress whole_;
    SteadyClock::time_point shownAt_{};  // when whole_ came
    std::optional<SteadyClock::time_point> lastWritten_;
    bool held_ = false;      // not a terminal: a change not written yet
    std::string written_;    // not a terminal: the status and counts of the last line
    bool lineOpen_ = false;  // a terminal: a status line is on screen
};

}  // namespace kel::cli

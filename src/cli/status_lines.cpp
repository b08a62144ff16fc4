/*
 * Turns progress reports into output in one of two ways, fixed at construction. On a terminal each
 * Show redraws the line; elsewhere it holds a change, which goes out at once or with a later Tick,
 * PairStarted or End. Both ways stamp lastWritten_, from which NextTick derives when Tick is due.
 */
#include "cli/status_lines.h"
#include "platform/console.h"

namespace kel::cli {

namespace {

// What makes a status a change: its text and the whole run's counts, not its clock.
std::string ChangeKey(const std::string& status, const WholeRunProgress& whole) {
    return status + '\n' + std::to_string(whole.PairsDone) + '/' +
           std::to_string(whole.RecordsInFile);
}

}  // namespace

StatusLines::StatusLines(std::FILE* out, bool terminal, ClockSource clock)
    : out_(out), terminal_(terminal), clock_(std::move(clock)) {}

std::string StatusLines::Line(SteadyClock::time_point now) const {
    const auto since = std::chrono::duration_cast<std::chrono::seconds>(now - shownAt_);
    return status_ + " ［" + WholeRunText(whole_, since) + "］";
}

void StatusLines::Show(const std::string& status, const WholeRunProgress& whole, bool atOnce) {
    const SteadyClock::time_point now = clock_();
    status_ = status;
    whole_ = whole;
    shownAt_ = now;
    if (terminal_) {
        Draw(now);
        return;
    }
    // Compared only while nothing is held: if A was written and B waits, a return to A must still
    // replace B.
    if (!held_ && ChangeKey(status_, whole_) == written_) return;
    held_ = true;
    if (atOnce || !lastWritten_ || now - *lastWritten_ >= Interval) WriteHeld(now);
}

void StatusLines::Update(const WholeRunProgress& whole) {
    if (!status_.empty()) Show(status_, whole);
}

void StatusLines::PairStarted() {
    if (held_) WriteHeld(clock_());
}

void StatusLines::Tick() {
    const SteadyClock::time_point now = clock_();
    if (terminal_) {
        if (lineOpen_) Draw(now);
    } else if (held_ && now - *lastWritten_ >= Interval) {
        WriteHeld(now);
    }
}

std::optional<SteadyClock::time_point> StatusLines::NextTick() const {
    // Either flag implies that lastWritten_ is set, since Draw stamps it and the first Show off a
    // terminal writes at once. After a line at 10.0 s, a change held at 10.4 s is due at 11.0 s.
    if ((terminal_ && lineOpen_) || held_) return *lastWritten_ + Interval;
    return std::nullopt;
}

void StatusLines::End() {
    if (held_) WriteHeld(clock_());
    if (lineOpen_) WriteText(out_, "\n");
    lineOpen_ = false;
    std::fflush(out_);
}

void StatusLines::WriteHeld(SteadyClock::time_point now) {
    WriteText(out_, Line(now) + "\n");
    std::fflush(out_);
    written_ = ChangeKey(status_, whole_);
    lastWritten_ = now;
    held_ = false;
}

void StatusLines::Draw(SteadyClock::time_point now) {
    // Erases the old line first, so that a shorter status leaves no tail of a longer one.
    WriteText(out_, "\r\033[K" + Line(now));
    std::fflush(out_);
    lineOpen_ = true;
    lastWritten_ = now;
}

}  // namespace kel::cli

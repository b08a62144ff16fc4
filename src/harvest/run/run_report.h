// What both front ends make of a run: its outcome from the worker's report, the
// message and exit code of its end, and the status text while it runs.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "common/timer.h"
#include "harvest/run/run_outcome.h"
#include "harvest/run/run_result.h"
#include "harvest/run/run_state.h"

namespace kel {

// The outcome of a run that has ended. `requested` is what the user asked for
// during the run (Normal or Cancelled), `result` what the worker handed over at
// its end: the error that ended it (None when none), what the harvest found and
// the pages its failure report lists. An error outranks a cancel, so a failed
// write is never lost. A run that went
// through with pages in the report ends as PagesMissing, also when it wrote
// nothing: a portal that failed is not a portal without salons.
RunOutcome OutcomeOfRun(RunOutcome requested, const RunResult& result);

ExitCode ExitCodeFor(RunOutcome outcome);

// The message (UTF-8) that tells the end of a run; the front ends add their own
// lines (the question to open the file, where the file is). `errorText` is the
// worker's detail of an error.
std::string EndMessage(RunOutcome outcome, const std::string& errorText);

// A piece of a status line, with the shorter form it takes when the line is too
// long for its room: the pieces of rank 1 are shortened first, then those of
// rank 2; rank 0 (the counts, the hour the run carries on) always stays whole.
struct StatusPart {
    std::string Text;
    std::string Short;
    int Rank = 0;
};

// The status line during a run (UTF-8): "ヘアサロン - 東京都 : 3/120件 取得中...",
// "件数を確認中…" for the counts until the pair's count has been read, with
// " (2ページ目)" added from a pair's second result page on; while the run
// cools down, the cool-down instead of "取得中...". During the second try at
// the end it leads with "失敗したページを再取得しています (n/m)". In pieces:
// the pair's name and the cause's wording go first when the line is too long.
// The cool-down's time left is seen at the run's `timer`'s wall clock.
std::vector<StatusPart> ProgressStatusParts(const RunState& state, const Timer& timer);
std::string ProgressStatusText(const RunState& state, const Timer& timer);
// The pieces' whole texts, one after the other.
std::string JoinedText(const std::vector<StatusPart>& parts);

// "サイトが応答しません（HTTP 503）。21:40 に再開します（残り 4分）" for a cool-down
// until `until`, seen at `now` (local time of day).
std::string CoolDownText(const std::string& cause, std::chrono::system_clock::time_point until,
                         std::chrono::system_clock::time_point now);

}  // namespace kel

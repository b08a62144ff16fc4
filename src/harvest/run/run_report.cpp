/*
 * Turns a run's result and its live state into what the user is told. At the end, OutcomeOfRun
 * settles on one outcome, from which the exit code and the closing message are both derived.
 * During the run, the status line is built as ranked pieces, and the plain-text functions join
 * those same pieces, so both forms share one wording. Nothing is kept between calls; the state and
 * the clock are passed in each time.
 */
#include "harvest/run/run_report.h"

#include <algorithm>

#include "common/text.h"
#include "harvest/run/selection_lists.h"
#include "platform/local_time.h"

namespace kel {

// The order of the tests is the order of precedence. A cancelled run whose write failed is
// OutputFileError; a cancelled run with 3 failed pages is Cancelled; an uncancelled run that wrote
// records but has 2 failed pages is PagesMissing. Only a run that passes all the tests is judged
// by whether it wrote a record.
RunOutcome OutcomeOfRun(RunOutcome requested, const RunResult& result) {
    if (result.Error == RunError::OutputFile) return RunOutcome::OutputFileError;
    if (result.Error == RunError::RunFailed) return RunOutcome::RunFailed;
    if (requested != RunOutcome::Normal) return requested;
    if (result.Found == HarvestState::SiteUnreachable) return RunOutcome::SiteUnreachable;
    if (result.Counts.FailedPages > 0) return RunOutcome::PagesMissing;
    return result.Found == HarvestState::RecordWritten ? RunOutcome::Normal
                                                       : RunOutcome::NothingFound;
}

ExitCode ExitCodeFor(RunOutcome outcome) {
    // There is no default label, so a compiler that checks enum switches can point out an outcome
    // added later; until it gets its own case it would end as RunFailed.
    switch (outcome) {
        case RunOutcome::Normal:
            return ExitCode::RecordsWritten;
        case RunOutcome::NothingFound:
            return ExitCode::NothingFound;
        case RunOutcome::Cancelled:
            return ExitCode::Cancelled;
        case RunOutcome::SiteUnreachable:
            return ExitCode::Unreachable;
        case RunOutcome::PagesMissing:
            return ExitCode::PagesMissing;
        case RunOutcome::OutputFileError:
            return ExitCode::OutputFile;
        case RunOutcome::RunFailed:
            break;
    }
    return ExitCode::RunFailed;
}

// `errorText` matters only for the two error outcomes, which fall through to the last line; the
// others ignore it. An empty one gives the general error text, so the message is never blank.
std::string EndMessage(RunOutcome outcome, const std::string& errorText) {
    switch (outcome) {
        case RunOutcome::Normal:
            return "店舗情報の取得が完了しました。";
        case RunOutcome::NothingFound:
            return "該当する店舗情報は見つかりませんでした。";
        case RunOutcome::Cancelled:
            return "取得処理を中断しました。";
        case RunOutcome::SiteUnreachable:
            return "サイトへのアクセスができませんでした。\r\n"
                   "しばらく時間を置いてから再度実行してください。";
        case RunOutcome::PagesMissing:
            return "取得は終わりましたが、読み込めなかったページがあります。\r\n"
                   "その店舗や一覧の情報はファイルにありません。";
        case RunOutcome::OutputFileError:
        case RunOutcome::RunFailed:
            break;
    }
    return errorText.empty() ? "取得処理中にエラーが発生したため中断しました。" : errorText;
}

namespace {

// The cause of a cool-down, then when the run carries on.
std::vector<StatusPart> CoolDownParts(const std::string& cause,
                                      std::chrono::system_clock::time_point until,
                                      std::chrono::system_clock::time_point now) {
    using std::chrono::minutes;
    // Clamped at zero because the hour may already have passed when the line is drawn. With 3
    // minutes 10 seconds left the result is 4; with none left, ceil gives 0 and max lifts it to 1.
    const auto left = until > now ? until - now : std::chrono::system_clock::duration::zero();
    // Whole minutes, rounded up: a wait that has begun is never "0分".
    const auto minutesLeft = std::max<long long>(1, std::chrono::ceil<minutes>(left).count());
    // The cause has an empty short form, so it can vanish from a narrow line, while the hour and
    // the minutes left have rank 0 and stay.
    return {{"サイトが応答しません（" + cause + "）。", "", 2},
            {LocalClockText(std::chrono::system_clock::to_time_t(until)) + " に再開します（残り " +
                 std::to_string(minutesLeft) + "分）",
             "", 0}};
}

}  // namespace

// Uses the full texts only; ranks and short forms play no part. No separator is added, so each
// piece has to carry its own spaces.
std::string JoinedText(const std::vector<StatusPart>& parts) {
    std::string text;
    for (const StatusPart& part : parts) text += part.Text;
    return text;
}

std::string CoolDownText(const std::string& cause, std::chrono::system_clock::time_point until,
                         std::chrono::system_clock::time_point now) {
    return JoinedText(CoolDownParts(cause, until, now));
}

std::vector<StatusPart> ProgressStatusParts(const RunState& state, const Timer& timer) {
    const int category = state.CategoryIndex;
    // Guards the table lookup below: an index outside the six categories gives an empty category
    // name instead of a read past the array.
    const bool known = category >= 0 && category < static_cast<int>(CategoryNames.size());
    std::vector<StatusPart> parts;
    if (state.RetryTotal > 0) {
        const std::string count =
            "(" + std::to_string(state.RetryNumber) + "/" + std::to_string(state.RetryTotal) + ") ";
        // Both forms end in the space after the count, so the pair's name follows correctly
        // whether or not the piece is shortened.
        parts.push_back({"失敗したページを再取得しています " + count, "再取得 " + count, 2});
    }
    const std::string name =
        std::string(known ? CategoryNames[category] : "") + " - " + ShiftJisToUtf8(state.AreaName);
    // A salon tried again alone has no count of its own.
    const bool alone = state.RetryTotal > 0 && state.ResultCount == 0;
    // Without a count the " : " is left out too, since nothing would follow it.
    if (alone) {
        parts.push_back({name, "", 1});
    } else {
        parts.push_back({name + " : ", "", 1});
        // Until the first page has been read, 0/0 would read as nothing found.
        parts.push_back(
            {state.DetailsFound == RunState::NotYetRead
                 ? std::string("件数を確認中…")
                 : std::to_string(state.DoneCount) + "/" + std::to_string(state.ResultCount) + "件",
             "", 0});
    }
    if (!state.CoolDownCause.empty()) {
        // The space has itself as its short form and rank 0, so the count and the cool-down text
        // never run together.
        parts.push_back({" ", " ", 0});
        // The loop keeps the returned vector alive until it ends, so its pieces can be moved out.
        for (StatusPart& part :
             CoolDownParts(state.CoolDownCause, state.CoolDownUntil, timer.WallNow()))
            parts.push_back(std::move(part));
        return parts;
    }
    if (alone || state.DetailsFound == RunState::NotYetRead) return parts;
    parts.push_back({" 取得中...", "", 1});
    if (state.PageNumber > 0)
        parts.push_back({" (" + std::to_string(state.PageNumber) + "ページ目)", "", 2});
    return parts;
}

std::string ProgressStatusText(const RunState& state, const Timer& timer) {
    return JoinedText(ProgressStatusParts(state, timer));
}

}  // namespace kel

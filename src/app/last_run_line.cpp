/*
 * Turns the figures of an ended run into the status line's pieces, in reading order. Each piece
 * holds its full text, a shorter wording or none, and a number that is 0 for the outcome, the
 * record count and the end time.
 */
#include "last_run_line.h"

namespace kel {

namespace {

QString outcomeWord(RunOutcome outcome) {
    switch (outcome) {
        // Missing pages still count as completed here; lastRunLine reports them in a piece of
        // their own.
        case RunOutcome::Normal:
        case RunOutcome::PagesMissing:
            return QStringLiteral("完了");
        case RunOutcome::NothingFound:
            return QStringLiteral("該当なし");
        case RunOutcome::Cancelled:
            return QStringLiteral("中断");
        case RunOutcome::SiteUnreachable:
            return QStringLiteral("サイトに接続できず中断");
        // Both leave the switch for the return below it, which also covers a value without a case.
        case RunOutcome::OutputFileError:
        case RunOutcome::RunFailed:
            break;
    }
    return QStringLiteral("エラーで中断");
}

}  // namespace

QString durationText(std::chrono::seconds took) {
    // A negative duration is shown as 0秒.
    const qint64 seconds = std::max<qint64>(took.count(), 0);
    if (seconds < 60) return QStringLiteral("%1秒").arg(seconds);
    if (seconds < 3600) return QStringLiteral("%1分%2秒").arg(seconds / 60).arg(seconds % 60);
    // Leftover seconds are dropped: 7559 s gives 2 hours and 125 % 60 = 5 minutes.
    return QStringLiteral("%1時間%2分").arg(seconds / 3600).arg(seconds / 60 % 60);
}

QList<LinePart> lastRunLine(const LastRun& run) {
    QList<LinePart> parts{{QStringLiteral("前回の取得: "), {}, 1},
                          {outcomeWord(run.Outcome), {}, 0},
                          {QStringLiteral("・%1件").arg(run.Records), {}, 0}};
    // Zero is shown too, for a resumed run that found nothing new; only -1 leaves the piece out.
    if (run.Added >= 0)
        parts.append({QStringLiteral("（今回 %1件追加）").arg(run.Added),
                      QStringLiteral("（+%1件）").arg(run.Added), 2});
    if (run.FailedPages > 0)
        parts.append({QStringLiteral("・読み込めなかったページ %1件").arg(run.FailedPages),
                      QStringLiteral("・未取得 %1件").arg(run.FailedPages), 2});
    if (run.CoolDowns > 0)
        parts.append({QStringLiteral("・メンテナンスで%1回待機").arg(run.CoolDowns), {}, 1});
    parts.append(
        {QStringLiteral("・%1 終了").arg(run.Ended.toString(QStringLiteral("H:mm"))), {}, 0});
    parts.append({QStringLiteral("（所要 %1）").arg(durationText(run.Took)), {}, 2});
    return parts;
}

}  // namespace kel

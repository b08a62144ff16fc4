/*
 * Builds the status text from four parts: a word for the outcome, the record count, the end time
 * and a rounded-down duration.
 */
#include "last_run_line.h"

namespace kel {

namespace {

QString outcomeWord(RunOutcome outcome) {
    switch (outcome) {
        case RunOutcome::Normal:
            return QStringLiteral("完了");
        case RunOutcome::PagesMissing:
            return QStringLiteral("完了（読み込めなかったページあり）");
        case RunOutcome::NothingFound:
            return QStringLiteral("該当なし");
        case RunOutcome::Cancelled:
        case RunOutcome::CloseRequested:
        case RunOutcome::ClosePending:
            return QStringLiteral("中断");
        case RunOutcome::SiteUnreachable:
            return QStringLiteral("サイトに接続できず中断");
        // Both share the general wording after the switch, as does a value matching no case.
        case RunOutcome::OutputFileError:
        case RunOutcome::RunFailed:
            break;
    }
    return QStringLiteral("エラーで中断");
}

// Whole seconds, rounded down and never below 0. From an hour on the seconds are dropped: 3725000
// ms is 3725 s, giving 1 hour and 62 % 60 = 2 minutes.
QString duration(qint64 elapsedMs) {
    const qint64 seconds = std::max<qint64>(elapsedMs / 1000, 0);
    if (seconds < 60) return QStringLiteral("%1秒").arg(seconds);
    if (seconds < 3600) return QStringLiteral("%1分%2秒").arg(seconds / 60).arg(seconds % 60);
    return QStringLiteral("%1時間%2分").arg(seconds / 3600).arg(seconds / 60 % 60);
}

}  // namespace

QString lastRunLine(RunOutcome outcome, int records, const QDateTime& ended, qint64 elapsedMs) {
    return QStringLiteral("前回の取得: %1・%2件・%3 終了（所要 %4）")
        .arg(outcomeWord(outcome))
        .arg(records)
        .arg(ended.toString(QStringLiteral("H:mm")), duration(elapsedMs));
}

}  // namespace kel

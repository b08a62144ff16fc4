// The one line the status area keeps after a run's end box has closed, until
// the next run: how the run ended, how many salons the file holds and when.
#pragma once

#include <QDateTime>
#include <QList>
#include <chrono>

#include "eliding_label.h"
#include "harvest/run/run_outcome.h"

namespace kel {

// What the line tells of a run that has ended.
struct LastRun {
    RunOutcome Outcome = RunOutcome::Normal;
    int Records = 0;  // in the file
    int Added = -1;   // carried on from a file: the salons this run added; else -1
    int FailedPages = 0;
    int CoolDowns = 0;  // times the run waited for the portal
    QDateTime Ended;    // when the run ended, not when its box was answered
    std::chrono::seconds Took{0};
};

// For example "前回の取得: 完了・27件（今回 5件追加）・読み込めなかったページ 3件・
// メンテナンスで2回待機・14:05 終了（所要 3分12秒）", in pieces: the words go
// before the counts and the hour when the line is too long.
QList<LinePart> lastRunLine(const LastRun& run);

// "3分12秒", "2時間5分".
QString durationText(std::chrono::seconds took);

}  // namespace kel

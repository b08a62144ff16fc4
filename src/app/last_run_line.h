// The one line the status area keeps after a run's end box has closed, until
// the next run: how the run ended, how many salons the file holds and when.
#pragma once

#include <QDateTime>
#include <QString>

#include "harvest/run_outcome.h"

namespace kel {

// For example "前回の取得: 完了・27件・14:05 終了（所要 3分12秒）".
QString lastRunLine(RunOutcome outcome, int records, const QDateTime& ended, qint64 elapsedMs);

}  // namespace kel

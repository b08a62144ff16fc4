/*
 * Builds the closing report of a run as one string, line by line, from the run's counters, the
 * output path and the time taken. Totals and failed pages are printed even at zero; the other
 * counter lines and the report problem appear only when there is something to tell.
 */
#include "cli/run_summary.h"

#include <cstdio>

#include "harvest/run/update_run.h"

namespace kel::cli {

namespace {

// Fractions of a second are cut off and larger units appear only once reached: 59.9 s gives 59秒,
// 3725 s gives 1時間02分05秒, where % 60 brings 62 minutes down to 2.
std::string Elapsed(std::chrono::steady_clock::duration elapsed) {
    const long seconds =
        static_cast<long>(std::chrono::duration_cast<std::chrono::seconds>(elapsed).count());
    char text[64];
    if (seconds < 60)
        std::snprintf(text, sizeof text, "%ld秒", seconds);
    else if (seconds < 3600)
        std::snprintf(text, sizeof text, "%ld分%02ld秒", seconds / 60, seconds % 60);
    else
        std::snprintf(text, sizeof text, "%ld時間%02ld分%02ld秒", seconds / 3600, seconds / 60 % 60,
                      seconds % 60);
    return text;
}

}  // namespace

std::string RunSummary(const RunCounts& counts, const std::string& outputPath,
                       std::chrono::steady_clock::duration elapsed) {
    std::string text = "今回書き込んだ店舗: " + std::to_string(counts.RecordsWritten) + "件\n";
    text += "ファイル内の店舗: " + std::to_string(counts.RecordsInFile()) + "件（" + outputPath +
            "）\n";
    if (counts.DetailsSkipped > 0)
        text += "ファイルにあるため飛ばした店舗: " + std::to_string(counts.DetailsSkipped) + "件\n";
    text += "読み込めなかったページ: " + std::to_string(counts.FailedPages) + "件";
    if (!counts.ReportPath.empty()) text += "（一覧: " + counts.ReportPath + "）";
    text += "\n";
    if (counts.ForeignLinks > 0)
        text +=
            "ポータル外を指すため読み込まなかったリンク: " + std::to_string(counts.ForeignLinks) +
            "件\n";
    if (!counts.ReportProblem.empty()) text += counts.ReportProblem + "\n";
    if (counts.CoolDowns > 0)
        text += "サイトのメンテナンスで待機: " + std::to_string(counts.CoolDowns) + "回\n";
    // Nothing is added after this text, so it has to end its own last line or the elapsed time
    // would join it.
    text += UpdateSummaryText(counts);
    text += "所要時間: " + Elapsed(elapsed) + "\n";
    return text;
}

}  // namespace kel::cli

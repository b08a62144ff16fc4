/*
 * Compares an update run's output with the earlier list and reports what changed. PreviousList
 * finds the earlier records by page URL; FinishUpdate reads the output back from disk, fills
 * counts.Update and writes the change file; UpdateSummaryText words those counts. FinishUpdate
 * therefore has to come after the last record is written, and before the summary, which is empty
 * until Ran is set.
 */
#include "harvest/run/update_run.h"

#include "extract/salon_record.h"
#include "harvest/output/change_list.h"

namespace kel {

const char* const PairsNotWholeText =
    "一覧を最後まで読めなかった組があるため、掲載終了は判定していません";
const char* const RunNotFinishedText = "取得を最後まで終えていないため、掲載終了は判定していません";

// The index stores positions in file_, not copies, and the shared pointer keeps those records
// alive. Records with the same URL are kept in file order.
PreviousList::PreviousList(std::shared_ptr<const ExistingOutput> file) : file_(std::move(file)) {
    for (std::size_t i = 0; i < file_->RecordFields.size(); ++i)
        byUrl_[file_->RecordFields[i][sfPageUrl]].push_back(i);
}

// `nth` counts from 1 among the records sharing `url`. If they stand at positions 4 and 9, nth 2
// returns the one at 9, while 0 or 3 returns null. The pointer is into the shared file, so it must
// not outlive it.
const ListRecord* PreviousList::Record(const std::string& url, int nth) const {
    const auto found = byUrl_.find(url);
    if (found == byUrl_.end() || nth < 1 || static_cast<std::size_t>(nth) > found->second.size())
        return nullptr;
    return &file_->RecordFields[found->second[nth - 1]];
}

void FinishUpdate(const PreviousList& previous, const std::string& outputPath, bool finished,
                  bool whole, RunCounts& counts) {
    UpdateCounts& update = counts.Update;
    update.Ran = true;
    // A salon absent from the output may simply not have been reached, so absence counts as gone
    // only when the run finished and every pair was read whole. When both failed, the unfinished
    // run is the reason given.
    update.GoneJudged = finished && whole;
    if (!update.GoneJudged) update.NotJudged = finished ? PairsNotWholeText : RunNotFinishedText;

    const ExistingOutput written = ReadExistingOutput(outputPath, true);
    const TextEncoding encoding = previous.File().Encoding.value_or(TextEncoding::ShiftJis);
    const ListRecords earlier{&previous.File().RecordFields, encoding};
    // If the output tells no encoding, it is taken to be in the earlier list's.
    const ListRecords newer{&written.RecordFields, written.Encoding.value_or(encoding)};
    // A record copied from the earlier list is the earlier list's line: no
    // salon of an update run is ever "changed".
    const std::vector<Change> changes =
        CompareLists(earlier, newer, {.Changed = false, .Gone = update.GoneJudged});
    update.New = CountOf(changes, ChangeKind::New);
    update.Gone = CountOf(changes, ChangeKind::Gone);
    // Whatever is not new was in the earlier list: 120 records with 5 new ones give 115 carried
    // over.
    update.CarriedOver = static_cast<int>(written.RecordFields.size()) - update.New;
    const std::string path = ChangesFilePath(outputPath);
    // The path is set only when the file was written, so the summary never points to a file that
    // failed.
    if (WriteChangesFile(path, earlier, newer, changes, update.ChangesProblem))
        update.ChangesPath = path;
}

std::string UpdateSummaryText(const RunCounts& counts) {
    const UpdateCounts& update = counts.Update;
    if (!update.Ran) return {};
    std::string text = "新規掲載: " + std::to_string(update.New) + "件\n";
    text += update.GoneJudged ? "掲載終了: " + std::to_string(update.Gone) + "件\n"
                              : update.NotJudged + "\n";
    text += "前回のリストから引き継いだ店舗: " + std::to_string(update.CarriedOver) + "件\n";
    // Records copied from the earlier list are taken off: 120 written with 100 copied shows 20
    // read this time.
    text +=
        "今回読み込んだ店舗: " + std::to_string(counts.RecordsWritten - counts.CopiedFromPrevious) +
        "件\n";
    if (!update.ChangesPath.empty()) text += "変化の一覧: " + update.ChangesPath + "\n";
    if (!update.ChangesProblem.empty()) text += update.ChangesProblem + "\n";
    return text;
}

}  // namespace kel

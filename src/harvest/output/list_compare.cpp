/*
 * Compares two list files on disk and writes their differences to a third. Each list is checked,
 * locked and read into an OpenedList, the earlier one first; the records are then compared,
 * counted and written out while both lists are still open. A refusal at any step ends the run and
 * goes back to the caller as a message for the user, and an empty optional means success.
 */
#include "harvest/output/list_compare.h"

#include <filesystem>

#include "harvest/output/change_list.h"
#include "platform/file_system.h"
#include "platform/native_path.h"

namespace kel {

// Equal strings match without touching the disk. Otherwise the file system decides, so two
// spellings of one file match, while a path that does not exist yet gives an error and counts as
// different.
bool SameFile(const std::string& a, const std::string& b) {
    std::error_code error;
    return a == b || (std::filesystem::equivalent(NativePath(a), NativePath(b), error) && !error);
}

// `named` begins each refusal text, so it must read as the subject of the sentence. On success
// `list` holds both the lock and the records.
std::optional<RunRefusal> OpenList(const std::string& path, const std::string& named,
                                   OpenedList& list) {
    const auto refused = [&](std::string text) {
        return RunRefusal{RunRefusal::Kind::Previous, named + std::move(text)};
    };
    int error = 0;
    switch (KindOfPath(path, &error)) {
        case PathKind::Missing:
            return refused("が見つかりません。");
        case PathKind::Other:
            return refused("は通常のファイルではありません。");
        case PathKind::Unreachable:
            return refused("を読み込めません。\n" + PathErrorText(path, error));
        case PathKind::RegularFile:
            break;
    }
    list.Lock = std::make_unique<FileLock>();
    if (!list.Lock->TryLock(path, LockedFile::ReadDocument)) {
        if (list.Lock->HeldElsewhere())
            return RunRefusal{RunRefusal::Kind::PreviousBusy,
                              "別の取得処理が" + named +
                                  "に書き込み中のため、開始できませんでした。\n"
                                  "その処理が終わってから再度実行してください。"};
        return refused("を読み込めません。\n" + FileErrorText(list.Lock->LastError()));
    }
    // Read now that no run can be writing it.
    list.File = std::make_shared<ExistingOutput>(ReadExistingOutput(path, true));
    // Both conditions are needed: a file can be resumable and still lack the header line, and then
    // Problem is not used for the message.
    if (list.File->Status == ExistingOutput::Kind::Resumable && list.File->HasHeader)
        return std::nullopt;
    return refused(
        "は、このプログラムが書き出したリストではありません。" +
        (list.File->HasHeader
             ? list.File->Problem
             : std::string("1行目が、このプログラムの書き出す見出し行ではありません。")));
}

std::optional<RunRefusal> CompareListFiles(const std::string& earlier, const std::string& newer,
                                           const std::string& changesPath, ComparedLists& counts) {
    // Checked before anything is opened, because writing the changes replaces whatever stands at
    // `changesPath`, which would destroy a list.
    for (const std::string* list : {&earlier, &newer})
        if (SameFile(*list, changesPath))
            return RunRefusal{RunRefusal::Kind::Previous,
                              "変化の一覧「" + changesPath + "」は、比べるリスト「" + *list +
                                  "」と同じファイルです。別のファイルを指定してください。"};
    // These must outlive the write below: the ListRecords only point into their records.
    OpenedList before, after;
    if (auto refused = OpenList(earlier, "前回のリスト「" + earlier + "」", before)) return refused;
    if (auto refused = OpenList(newer, "新しいリスト「" + newer + "」", after)) return refused;
    const ListRecords earlierRecords{&before.File->RecordFields, before.Encoding()};
    const ListRecords newerRecords{&after.File->RecordFields, after.Encoding()};
    // The empty braces take the default rules, so changed and gone records are both listed.
    const std::vector<Change> changes = CompareLists(earlierRecords, newerRecords, {});
    // Set before the write, so the counts are filled in even when the changes file cannot be
    // written.
    counts = {CountOf(changes, ChangeKind::New), CountOf(changes, ChangeKind::Changed),
              CountOf(changes, ChangeKind::Gone)};
    std::string problem;
    if (!WriteChangesFile(changesPath, earlierRecords, newerRecords, changes, problem))
        return RunRefusal{RunRefusal::Kind::OutputUnusable, problem};
    return std::nullopt;
}

std::string ComparedListsText(const ComparedLists& counts, const std::string& changesPath) {
    return "新規掲載: " + std::to_string(counts.New) +
           "件\n変更: " + std::to_string(counts.Changed) +
           "件\n掲載終了: " + std::to_string(counts.Gone) + "件\n変化の一覧: " + changesPath + "\n";
}

}  // namespace kel

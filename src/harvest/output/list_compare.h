// Lists of ours opened for reading (an earlier list to bring up to date, or
// two lists to compare), and the comparison of two lists into a changes file.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "harvest/output/resume.h"
#include "harvest/run/run_preparation.h"
#include "platform/file_lock.h"

namespace kel {

// A list of ours, locked against a run writing it while it is used, read with
// its fields.
struct OpenedList {
    std::unique_ptr<FileLock> Lock;
    std::shared_ptr<ExistingOutput> File;
    TextEncoding Encoding() const { return File->Encoding.value_or(TextEncoding::ShiftJis); }
};

// Opens the list at `path`, which messages call `named` ("前回のリスト「…」").
// Refused as Kind::Previous when it is missing, unreadable or not one of ours
// (the header check of a resume, and a whole header line), as PreviousBusy
// when a run is writing it. Nothing is written.
std::optional<RunRefusal> OpenList(const std::string& path, const std::string& named,
                                   OpenedList& list);

// Whether `a` and `b` name one file (through a link too, or as the same text).
bool SameFile(const std::string& a, const std::string& b);

struct ComparedLists {
    int New = 0;
    int Changed = 0;
    int Gone = 0;
};

// Compares the list `earlier` with the list `newer` and writes their changes
// file at `changesPath` in the newer list's encoding: 新規 and 変更 in the
// newer list's order, then 掲載終了. Refused as Kind::Previous when a list
// cannot be read or the changes file would replace one of them, as
// OutputUnusable when the changes file cannot be written.
std::optional<RunRefusal> CompareListFiles(const std::string& earlier, const std::string& newer,
                                           const std::string& changesPath, ComparedLists& counts);

// "新規掲載: N件" and the other counts of a comparison (UTF-8, each line ending in "\n").
std::string ComparedListsText(const ComparedLists& counts, const std::string& changesPath);

}  // namespace kel

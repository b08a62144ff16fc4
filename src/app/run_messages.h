// The boxes the window shows around a run, and how many salons a finished file
// holds.
#pragma once

#include <QString>

#include "dialogs.h"

namespace kel {

// "Error", information icon, topmost: the form of every error box of the window.
MessageRequest errorBox(const QString& text);
// A topmost Yes/No question.
MessageRequest question(const QString& text, const QString& caption,
                        MsgAnswer defaultButton = MsgAnswer::Yes);

// The record lines of a CSV file written by a run (its lines after the header;
// a line break inside quotes belongs to its record); 0 when it cannot be read.
int countCsvRecords(const QString& path);

// What a finished run left on disk.
struct RunFile {
    QString Path;
    int Records = 0;
};

// The run's end for each outcome that tells the user about the file: the
// completion question (Yes opens the file), the notice that nothing was found,
// the notice of a cancelled run and the error of an unreachable portal.
MessageRequest completionQuestion(const RunFile& file);
MessageRequest nothingFoundNotice(const RunFile& file);
MessageRequest cancelledNotice(const RunFile& file);
MessageRequest unreachableError(const RunFile& file);
// The desktop has no program for the file's type.
MessageRequest noProgramError(const QString& path);

}  // namespace kel

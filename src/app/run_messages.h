// The boxes the window shows around a run, and how many salons a finished file
// holds.
#pragma once

#include <QString>

#include "dialogs.h"
#include "harvest/run_outcome.h"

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

// The box of a run's end (not a close): the end message both front ends share,
// then, where the run left its file, how many salons it holds and where it is.
// A completed run asks whether to open the file (Yes opens it).
MessageRequest endOfRunBox(RunOutcome outcome, const QString& errorText, const RunFile& file);

// The desktop has no program for the file's type.
MessageRequest noProgramError(const QString& path);

}  // namespace kel

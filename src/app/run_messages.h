// The boxes the window shows around a run, and how many salons a finished file
// holds.
#pragma once

#include <QString>

#include <optional>

#include "common/text.h"
#include "dialogs.h"
#include "harvest/run/run_outcome.h"
#include "harvest/run/run_preparation.h"

namespace kel {

// "エラー", error icon, topmost: the form of every error box of the window.
MessageRequest errorBox(const QString& text);
// A topmost Yes/No question.
MessageRequest question(const QString& text, const QString& caption,
                        MsgAnswer defaultButton = MsgAnswer::Yes);

// What a finished run left on disk.
struct RunFile {
    QString Path;
    int Records = 0;
    int FailedPages = 0;    // pages that could not be read
    int ForeignLinks = 0;   // salon links off the portal, not read
    QString ReportPath;     // their report, when the run wrote one
    QString ReportProblem;  // why the report could not be made or lost lines, with its path
    // A first-page-only run: the salons it went through and the number the
    // listings reported; a completed run whose listings hold more says so.
    int SalonsSeen = 0;
    int SalonsListed = 0;
    int CoolDowns = 0;  // times the run waited for the portal (a maintenance)
    int Added = -1;     // carried on from the file: the salons this run added; else -1
    // An update run: what it found against the earlier list (plain lines), and
    // its changes file, which the box offers to open.
    QString Update = {};
    QString ChangesPath = {};
};

// The box of a run's end (not a close): the end message both front ends share,
// then, where the run left its file, how many salons it holds and where it is,
// how many pages could not be read (with a button that opens their report),
// and for a run cut short how to carry on from it. A completed run asks whether
// to open the file (Yes opens it); so does a run that went through with pages
// missing and salons in its file, whose box leads with the missing pages.
MessageRequest endOfRunBox(RunOutcome outcome, const QString& errorText, const RunFile& file);

// The desktop notification of a run's end (not a close): the first line of the
// end message, then how many salons the file holds, how many pages could not
// be read, and the file's name.
QString endOfRunNotice(RunOutcome outcome, const QString& errorText, const RunFile& file);

// The chosen output file exists and is one of ours holding `records` salons,
// written in `fileEncoding` (empty: the file does not say): carry on from it,
// overwrite it, or choose again. When `chosen`, the file type picked in the
// dialog, is the other encoding, the box says so: carrying on then changes
// the file type to the file's, overwriting writes the type chosen.
MessageRequest resumeQuestion(const QString& fileName, int records,
                              std::optional<TextEncoding> fileEncoding, TextEncoding chosen);
// The chosen output file exists but is not one of ours, or is one of ours that
// cannot be carried on from (`problem`, plain Japanese): overwrite it or not.
MessageRequest overwriteQuestion(const QString& fileName, const QString& problem = {});
// The chosen output path is a named pipe, a folder or a device.
MessageRequest notRegularFileError(const QString& path);
// A file chosen to carry on from changed before the run could start.
MessageRequest resumeRefusedError(const QString& path, const QString& problem);
// The output file `path` refused, before the run or while it is chosen.
MessageRequest outputRefusedError(const QString& path, const RunRefusal& refusal);

// What the window offers to open: the CSV file, the failure report, or a
// changes file.
enum class OpenedFile { Csv, Report, Changes };
// The desktop has no program for the file's type.
MessageRequest noProgramError(OpenedFile kind, const QString& path);

}  // namespace kel

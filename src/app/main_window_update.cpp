// The window's update runs and list comparisons: an earlier list brought up to
// date (its salons carried over, the new ones read), and two lists compared
// into a changes file.
#include <QDir>
#include <QFileInfo>

#include "file_types.h"
#include "harvest/output/change_list.h"
#include "harvest/output/list_compare.h"
#include "harvest/output/resume.h"
#include "harvest/run/selection_lists.h"
#include "main_window.h"
#include "run_messages.h"

namespace kel {

namespace {

// Used for the paths shown in this file's error boxes; the paths handed to the file functions keep
// the form the dialogs gave them.
QString nativePath(const QString& path) { return QDir::toNativeSeparators(path); }

}  // namespace

// The update takes the same path as a plain run: updating_ makes chooseRunFiles ask for the
// earlier list first, lockRunFiles lock that list too, and askFileUse leave outputEncoding_ alone.
void MainWindow::startUpdate() {
    updating_ = true;
    startRun();
    // startRun comes back once the worker is launched or the start is given up, not when the run
    // ends. Code that runs later, such as the handling of the run's end, cannot tell an update by
    // this flag.
    updating_ = false;
}

// Asks until the file chosen reads as a list with its header line, or the dialog is cancelled,
// which gives nullopt. No member is changed: saveFolder_ and outputEncoding_ only set what the
// dialog opens with.
std::optional<QString> MainWindow::chooseList(const QString& title) {
    SaveFileRequest request{title,
                            {fileTypeOf(TextEncoding::ShiftJis), fileTypeOf(TextEncoding::Utf8)},
                            QString(),
                            saveDialogFolder(saveFolder_),
                            fileTypeOf(outputEncoding_)};
    for (;;) {
        const std::optional<QString> chosen = dialogs_.AskOpenFile(this, request);
        if (!chosen) return std::nullopt;
        const ExistingOutput list = ReadExistingOutput(localPath(*chosen));
        if (list.Status == ExistingOutput::Kind::Resumable && list.HasHeader) return chosen;
        // The reader's own reason stands only for a file that has the header but still cannot be
        // used. Missing is tested before the header, so that a path without a file is not blamed
        // for its first line.
        QString why = QString::fromStdString(list.Problem);
        if (list.Status == ExistingOutput::Kind::Missing)
            why = QStringLiteral("ファイルが見つかりません。");
        else if (!list.HasHeader)
            why = QStringLiteral("1行目が、このプログラムの書き出す見出し行ではありません。");
        showBox(errorBox(QStringLiteral("「%1」は、このプログラムが書き出したリストではないため、"
                                        "使えません。\n")
                             .arg(nativePath(*chosen)) +
                         why + QStringLiteral("\n別のファイルを選んでください。")));
        request.Folder = QFileInfo(*chosen).absolutePath();
    }
}

// Both members are set only after a list was accepted, so a cancelled dialog leaves the earlier
// choice in place.
bool MainWindow::choosePreviousList() {
    const std::optional<QString> chosen =
        chooseList(QStringLiteral("前回のリストから更新: 前回保存したリストを選んでください"));
    if (!chosen) return false;
    previousPath_ = *chosen;
    // chooseList hands back just the path, so the file is read again for its encoding. A list that
    // names none counts as Shift_JIS; the save dialog, the locks and the output all go by this
    // value.
    previousEncoding_ =
        ReadExistingOutput(localPath(previousPath_)).Encoding.value_or(TextEncoding::ShiftJis);
    return true;
}

// Needs previousPath_ and previousEncoding_, so choosePreviousList comes first. A path is returned
// through outputPath_, which is already overwritten when a choice is refused: only a returned
// FileUse makes it valid.
std::optional<MainWindow::FileUse> MainWindow::chooseUpdatePath() {
    // The new list goes beside the earlier one, in its file type.
    const QFileInfo previous(previousPath_);
    // completeBaseName drops the last extension only: "a.b.csv" is offered as "a.b_更新.csv". With a
    // single file type in the dialog, the encoding cannot be changed here.
    SaveFileRequest request{QStringLiteral("更新したリストの保存先を指定してください"),
                            {fileTypeOf(previousEncoding_)},
                            previous.completeBaseName() + QStringLiteral("_更新.csv"),
                            previous.absolutePath(),
                            fileTypeOf(previousEncoding_)};
    for (;;) {
        const std::optional<SaveFileChoice> choice = dialogs_.AskSaveFile(this, request);
        if (!choice) return std::nullopt;
        outputPath_ = QString::fromStdString(WithCsvExtension(choice->Path.toStdString()));
        request.FileName = QFileInfo(choice->Path).fileName();
        request.Folder = QFileInfo(choice->Path).absolutePath();
        // The earlier list is only read: it is never what the update writes.
        if (SameFile(localPath(outputPath_), localPath(previousPath_))) {
            showBox(errorBox(
                QStringLiteral("「%1」は前回のリストです。前回のリストは読むだけで書き換えない"
                               "ため、更新したリストの保存先にはできません。\n"
                               "別のファイル名を指定してください。")
                    .arg(nativePath(outputPath_))));
            continue;
        }
        // An empty answer means the file was refused or the user declined to overwrite it: the
        // dialog opens again with the name last typed, and saveFolder_ stays as it was.
        if (const std::optional<FileUse> use = askFileUse(outputPath_, previousEncoding_)) {
            saveFolder_ = QFileInfo(outputPath_).absolutePath();
            return use;
        }
    }
}

// Works without the run's worker and keeps its paths in locals, so a comparison leaves the output
// and earlier list of an update untouched. Cancelling any of the three dialogs ends it.
void MainWindow::compareLists() {
    const std::optional<QString> earlier =
        chooseList(QStringLiteral("リストを比べる: 前回のリストを選んでください"));
    if (!earlier) return;
    const std::optional<QString> newer =
        chooseList(QStringLiteral("リストを比べる: 新しいリストを選んでください"));
    if (!newer) return;
    const QFileInfo newerFile(*newer);
    SaveFileRequest request{QStringLiteral("変化一覧の保存先を指定してください"),
                            {QStringLiteral("CSV (*.csv)")},
                            newerFile.completeBaseName() + QStringLiteral("_変化一覧.csv"),
                            newerFile.absolutePath(),
                            QStringLiteral("CSV (*.csv)")};
    for (;;) {
        const std::optional<SaveFileChoice> choice = dialogs_.AskSaveFile(this, request);
        if (!choice) return;
        const QString changes =
            QString::fromStdString(WithCsvExtension(choice->Path.toStdString()));
        ComparedLists counts;
        // An empty result means success, and only then are the counts used for the closing box.
        if (const std::optional<RunRefusal> refused = CompareListFiles(
                localPath(*earlier), localPath(*newer), localPath(changes), counts)) {
            showBox(errorBox(QString::fromStdString(refused->Text)));
            // A changes file in a list's place is chosen again; a list that
            // cannot be read ends the comparison.
            if (!SameFile(localPath(changes), localPath(*earlier)) &&
                !SameFile(localPath(changes), localPath(*newer)))
                return;
            request.FileName = QFileInfo(choice->Path).fileName();
            continue;
        }
        MessageRequest box = question(
            QString::fromStdString(ComparedListsText(counts, localPath(changes))).trimmed() +
                QStringLiteral("\n\n変化一覧を開きますか？"),
            QStringLiteral("リストの比較"), MsgAnswer::No);
        box.Icon = MsgIcon::Information;
        if (showBox(box) == MsgAnswer::Yes) openFile(changes, OpenedFile::Changes);
        return;
    }
}

}  // namespace kel

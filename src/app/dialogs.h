// Every message box, the save dialog and the opening of the finished file go
// through this one layer, so tests can answer them and see what was asked.
#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

class QMessageBox;
class QWidget;

namespace kel {

enum class MsgIcon { Information, Question, Warning, Error };
// Ok; Yes/No; or the question about an existing file of ours: 続きから取得
// (Resume), 上書き (Overwrite), 戻る (Back).
enum class MsgButtons { Ok, YesNo, ResumeOverwriteBack };
enum class MsgAnswer { Ok, Yes, No, Resume, Overwrite, Back, OpenReport, OpenChanges };

struct MessageRequest {
    QString Text;
    QString Caption;
    MsgIcon Icon = MsgIcon::Information;
    MsgButtons Buttons = MsgButtons::Ok;
    MsgAnswer DefaultButton = MsgAnswer::Ok;
    bool Topmost = false;  // stays above all other windows
    // Adds 失敗一覧を開く, which answers OpenReport.
    bool ReportButton = false;
    // A question about the run under way: it closes itself, declined, when the
    // run ends before it is answered (DismissRunQuestions).
    bool AboutRun = false;
    // The label of the 続きから取得 button, when it says more than that.
    QString ResumeText{};
    // Adds 変化一覧を開く, which answers OpenChanges.
    bool ChangesButton = false;
};

struct SaveFileRequest {
    QString Title;
    QStringList Filters;     // one entry per file type: "description (*.ext)"
    QString FileName;        // the proposed name
    QString Folder;          // where the dialog opens
    QString SelectedFilter;  // the file type shown first
};

// The file the user chose, and the file type chosen with it.
struct SaveFileChoice {
    QString Path;
    QString Filter;
};

// Where the save dialog opens: the folder saved to last while it still exists,
// else the user's documents folder (XDG) where there is one, else the home folder.
QString saveDialogFolder(const QString& lastFolder);

class Dialogs {
public:
    virtual ~Dialogs() = default;
    virtual MsgAnswer ShowMessage(QWidget* owner, const MessageRequest& request) = 0;
    // The chosen file, or nothing when the user cancelled. The dialog itself does
    // not ask about replacing a file: the window asks for the name it will write.
    virtual std::optional<SaveFileChoice> AskSaveFile(QWidget* owner,
                                                      const SaveFileRequest& request) = 0;
    // An existing file to read (the same dialog, opening); nothing when the
    // user cancelled.
    virtual std::optional<QString> AskOpenFile(QWidget* owner, const SaveFileRequest& request) = 0;
    // Shows a file with the program the desktop associates with its type; false
    // when the desktop has none.
    virtual bool OpenDocument(const QString& path) = 0;
    // The run has ended: the questions about it still open close, declined.
    virtual void DismissRunQuestions() {}
};

// The Qt message box for `request`, not yet shown, centred on `owner` when there
// is one. Each button carries its answer (AnswerOf).
std::unique_ptr<QMessageBox> MakeMessageBox(QWidget* owner, const MessageRequest& request);
// The answer of a box made by MakeMessageBox once it has closed: the button
// clicked, or the declining one when the box was closed otherwise.
MsgAnswer AnswerOf(const QMessageBox& box);

// The real layer: Qt message boxes, the Qt save dialog, the desktop's opener.
class QtDialogs : public Dialogs {
public:
    MsgAnswer ShowMessage(QWidget* owner, const MessageRequest& request) override;
    std::optional<SaveFileChoice> AskSaveFile(QWidget* owner,
                                              const SaveFileRequest& request) override;
    std::optional<QString> AskOpenFile(QWidget* owner, const SaveFileRequest& request) override;
    bool OpenDocument(const QString& path) override;
    void DismissRunQuestions() override;

private:
    std::vector<QPointer<QMessageBox>> runQuestions_;  // open, innermost last
};

}  // namespace kel

/*
 * Turns the window's requests into modal Qt boxes and file dialogs, and hands documents to the
 * desktop to open. A message request becomes a list of buttons, then a QMessageBox whose buttons
 * each carry their answer as a property, which is read back once the box closes. The last button
 * in the list is the declining one, and closing a box without a click counts as pressing it. Boxes
 * that ask about a run are also remembered while they are open, so that they can be closed from
 * code.
 */
#include "dialogs.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QUrl>

#include "save_dialog.h"

namespace kel {

namespace {

// Information leaves the switch and shares the final return with any value outside the enum, so
// the function returns an icon in every case.
QMessageBox::Icon BoxIcon(MsgIcon icon) {
    switch (icon) {
        case MsgIcon::Question:
            return QMessageBox::Question;
        case MsgIcon::Warning:
            return QMessageBox::Warning;
        case MsgIcon::Error:
            return QMessageBox::Critical;
        case MsgIcon::Information:
            break;
    }
    return QMessageBox::Information;
}

// Text points at a string literal, which lives as long as the program, so the entries can be
// copied freely.
struct ButtonForm {
    MsgAnswer Answer;
    const char16_t* Text;
    QMessageBox::ButtonRole Role;
};

// The buttons of each kind of box; the last one declines (Escape, the close box).
QList<ButtonForm> ButtonsOf(MsgButtons buttons) {
    switch (buttons) {
        case MsgButtons::YesNo:
            return {{MsgAnswer::Yes, u"はい(&Y)", QMessageBox::YesRole},
                    {MsgAnswer::No, u"いいえ(&N)", QMessageBox::NoRole}};
        case MsgButtons::ResumeOverwriteBack:
            return {{MsgAnswer::Resume, u"続きから取得", QMessageBox::AcceptRole},
                    {MsgAnswer::Overwrite, u"上書き", QMessageBox::DestructiveRole},
                    {MsgAnswer::Back, u"戻る", QMessageBox::RejectRole}};
        // The single OK button is also the last one, so Escape on such a box answers Ok.
        case MsgButtons::Ok:
            break;
    }
    return {{MsgAnswer::Ok, u"OK", QMessageBox::AcceptRole}};
}

// MakeMessageBox writes this property and AnswerOf reads it; both must use the same name, as a
// property that is not found reads as 0.
constexpr const char* AnswerProperty = "kelmoraAnswer";

}  // namespace

std::unique_ptr<QMessageBox> MakeMessageBox(QWidget* owner, const MessageRequest& request) {
    // Qt lays out LF only; the texts may carry CR LF.
    QString text = request.Text;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));

    auto box = std::make_unique<QMessageBox>(BoxIcon(request.Icon), request.Caption, text,
                                             QMessageBox::NoButton, owner);
    // Without this Qt guesses the format, and a text that looks like HTML would be rendered as
    // markup.
    box->setTextFormat(Qt::PlainText);
    if (request.Topmost) box->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    // The extra buttons go in at the front, which keeps the declining button last. With both asked
    // for, the order is changes, report, then the box's own buttons.
    QList<ButtonForm> buttons = ButtonsOf(request.Buttons);
    if (request.ReportButton)
        buttons.insert(0, {MsgAnswer::OpenReport, u"失敗一覧を開く", QMessageBox::ActionRole});
    if (request.ChangesButton)
        buttons.insert(0, {MsgAnswer::OpenChanges, u"変化一覧を開く", QMessageBox::ActionRole});
    // For a YesNo box with No as the default, Yes becomes the default first because none is set
    // yet, then No replaces it. If the requested default is not among the buttons, the first one
    // that is not an ActionRole button stays.
    for (const ButtonForm& form : buttons) {
        const bool relabelled = form.Answer == MsgAnswer::Resume && !request.ResumeText.isEmpty();
        QPushButton* button = box->addButton(
            relabelled ? request.ResumeText : QString::fromUtf16(form.Text), form.Role);
        button->setProperty(AnswerProperty, static_cast<int>(form.Answer));
        // The asked-for default, else the box's first own button.
        if (form.Answer == request.DefaultButton ||
            (box->defaultButton() == nullptr && form.Role != QMessageBox::ActionRole))
            box->setDefaultButton(button);
        box->setEscapeButton(button);  // the last one stays
    }
    if (owner != nullptr && owner->isVisible()) {
        // Over the middle of the window, whatever the platform would choose.
        box->adjustSize();
        // Uses the size adjustSize has just set, as the box has not been shown yet. With the
        // frame's centre at (500, 400) and a box of 300 by 200, the corner goes to (350, 300).
        const QRect frame = owner->window()->frameGeometry();
        box->move(frame.center() - QPoint(box->width() / 2, box->height() / 2));
    }
    return box;
}

// No button was clicked when the box was closed by reject(), so the escape button's answer stands
// in. The box must come from MakeMessageBox, which sets that button.
MsgAnswer AnswerOf(const QMessageBox& box) {
    const QAbstractButton* clicked = box.clickedButton();
    if (clicked == nullptr) clicked = box.escapeButton();
    return static_cast<MsgAnswer>(clicked->property(AnswerProperty).toInt());
}

// A remembered folder that has since been deleted, or a path that is not a folder, falls through
// to the documents folder, then to the home folder.
QString saveDialogFolder(const QString& lastFolder) {
    if (!lastFolder.isEmpty() && QFileInfo(lastFolder).isDir()) return lastFolder;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QFileInfo(documents).isDir()) return documents;
    return QDir::homePath();
}

MsgAnswer QtDialogs::ShowMessage(QWidget* owner, const MessageRequest& request) {
    const std::unique_ptr<QMessageBox> box = MakeMessageBox(owner, request);
    // exec() runs its own event loop, in which DismissRunQuestions can be called, so the box has
    // to be listed before it starts.
    if (request.AboutRun) runQuestions_.emplace_back(box.get());
    box->exec();
    // Must come before the box is destroyed, while its pointer still matches the entry. For a box
    // that was never listed this removes nothing.
    std::erase(runQuestions_, QPointer<QMessageBox>(box.get()));
    return AnswerOf(*box);
}

// Rejecting makes the waiting ShowMessage return the declining answer: No, Back or Ok. The list
// does not change during this loop, since ShowMessage removes its entry only after exec() has
// returned.
void QtDialogs::DismissRunQuestions() {
    for (const QPointer<QMessageBox>& box : runQuestions_)
        if (box) box->reject();
}

std::optional<SaveFileChoice> QtDialogs::AskSaveFile(QWidget* owner,
                                                     const SaveFileRequest& request) {
    const std::unique_ptr<QFileDialog> dialog = MakeSaveDialog(owner, request);
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return std::nullopt;
    return SaveFileChoice{dialog->selectedFiles().constFirst(), dialog->selectedNameFilter()};
}

std::optional<QString> QtDialogs::AskOpenFile(QWidget* owner, const SaveFileRequest& request) {
    const std::unique_ptr<QFileDialog> dialog = MakeSaveDialog(owner, request);
    // MakeSaveDialog sets the dialog up for saving, so both modes are changed afterwards;
    // ExistingFile limits the choice to one file that exists.
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFile);
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return std::nullopt;
    return dialog->selectedFiles().constFirst();
}

namespace {

// Whether the desktop names a program for the file's type or a type it derives
// from (a text editor opens CSV files too). Unknown (no xdg-mime) counts as yes:
// the opener then decides.
bool desktopHasProgramFor(const QString& path) {
    const QMimeType type = QMimeDatabase().mimeTypeForFile(path);
    // The file's own type is asked first: for a CSV file text/csv, and if no program is named for
    // it, its ancestor text/plain.
    for (const QString& name : QStringList{type.name()} + type.allAncestors()) {
        QProcess query;
        query.start(QStringLiteral("xdg-mime"),
                    {QStringLiteral("query"), QStringLiteral("default"), name});
        // False both when xdg-mime cannot be started and when it takes over three seconds. The
        // calling thread waits here, but a timeout ends the search at once, so the waits do not
        // add up over several types.
        if (!query.waitForFinished(3000)) return true;
        if (!query.readAllStandardOutput().trimmed().isEmpty()) return true;
    }
    return false;
}

}  // namespace

// Returns false without calling the opener when no program is named, and also when the opener
// itself reports failure.
bool QtDialogs::OpenDocument(const QString& path) {
    // A file URL, never a command line: the desktop picks the program.
    return desktopHasProgramFor(path) && QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

}  // namespace kel

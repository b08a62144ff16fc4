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

namespace kel {

namespace {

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

}  // namespace

std::unique_ptr<QMessageBox> MakeMessageBox(QWidget* owner, const MessageRequest& request) {
    // Qt lays out LF only; the texts may carry CR LF.
    QString text = request.Text;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));

    auto box = std::make_unique<QMessageBox>(BoxIcon(request.Icon), request.Caption, text,
                                             QMessageBox::NoButton, owner);
    box->setTextFormat(Qt::PlainText);
    if (request.Topmost) box->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    if (request.Buttons == MsgButtons::YesNo) {
        QPushButton* yes = box->addButton(QStringLiteral("はい(&Y)"), QMessageBox::YesRole);
        QPushButton* no = box->addButton(QStringLiteral("いいえ(&N)"), QMessageBox::NoRole);
        box->setDefaultButton(request.DefaultButton == MsgAnswer::No ? no : yes);
        box->setEscapeButton(no);
    } else {
        box->setDefaultButton(box->addButton(QStringLiteral("OK"), QMessageBox::AcceptRole));
    }
    if (owner != nullptr && owner->isVisible()) {
        // Over the middle of the window, whatever the platform would choose.
        box->adjustSize();
        const QRect frame = owner->window()->frameGeometry();
        box->move(frame.center() - QPoint(box->width() / 2, box->height() / 2));
    }
    return box;
}

QString saveDialogFolder(const QString& lastFolder) {
    if (!lastFolder.isEmpty() && QFileInfo(lastFolder).isDir()) return lastFolder;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QFileInfo(documents).isDir()) return documents;
    return QDir::homePath();
}

MsgAnswer QtDialogs::ShowMessage(QWidget* owner, const MessageRequest& request) {
    const std::unique_ptr<QMessageBox> box = MakeMessageBox(owner, request);
    box->exec();
    if (request.Buttons == MsgButtons::Ok) return MsgAnswer::Ok;
    return box->buttonRole(box->clickedButton()) == QMessageBox::YesRole ? MsgAnswer::Yes
                                                                         : MsgAnswer::No;
}

std::optional<QString> QtDialogs::AskSaveFile(QWidget* owner, const SaveFileRequest& request) {
    // Qt's own translations name the buttons and places; a native dialog takes
    // no label with a mnemonic, so none is handed to it.
    QFileDialog dialog(owner, request.Title, request.Folder, request.Filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    dialog.selectFile(QDir(request.Folder).filePath(request.FileName));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

namespace {

// Whether the desktop names a program for the file's type or a type it derives
// from (a text editor opens CSV files too). Unknown (no xdg-mime) counts as yes:
// the opener then decides.
bool desktopHasProgramFor(const QString& path) {
    const QMimeType type = QMimeDatabase().mimeTypeForFile(path);
    for (const QString& name : QStringList{type.name()} + type.allAncestors()) {
        QProcess query;
        query.start(QStringLiteral("xdg-mime"),
                    {QStringLiteral("query"), QStringLiteral("default"), name});
        if (!query.waitForFinished(3000)) return true;
        if (!query.readAllStandardOutput().trimmed().isEmpty()) return true;
    }
    return false;
}

}  // namespace

bool QtDialogs::OpenDocument(const QString& path) {
    // A file URL, never a command line: the desktop picks the program.
    return desktopHasProgramFor(path) && QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

}  // namespace kel

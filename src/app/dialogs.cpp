#include "dialogs.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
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
    return box;
}

MsgAnswer QtDialogs::ShowMessage(QWidget* owner, const MessageRequest& request) {
    const std::unique_ptr<QMessageBox> box = MakeMessageBox(owner, request);
    box->exec();
    if (request.Buttons == MsgButtons::Ok) return MsgAnswer::Ok;
    return box->buttonRole(box->clickedButton()) == QMessageBox::YesRole ? MsgAnswer::Yes
                                                                         : MsgAnswer::No;
}

std::optional<QString> QtDialogs::AskSaveFile(QWidget* owner, const SaveFileRequest& request) {
    if (lastFolder_.isEmpty())
        lastFolder_ = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QFileDialog dialog(owner, request.Title, lastFolder_, request.Filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    dialog.setLabelText(QFileDialog::LookIn, QStringLiteral("保存する場所:"));
    dialog.setLabelText(QFileDialog::FileName, QStringLiteral("ファイル名:"));
    dialog.setLabelText(QFileDialog::FileType, QStringLiteral("ファイルの種類:"));
    dialog.setLabelText(QFileDialog::Accept, QStringLiteral("保存(&S)"));
    dialog.setLabelText(QFileDialog::Reject, QStringLiteral("キャンセル"));
    dialog.selectFile(request.FileName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    const QString chosen = dialog.selectedFiles().constFirst();
    lastFolder_ = QFileInfo(chosen).absolutePath();
    return chosen;
}

void QtDialogs::OpenDocument(const QString& path) {
    // A file URL, never a command line: the desktop picks the program.
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

}  // namespace kel

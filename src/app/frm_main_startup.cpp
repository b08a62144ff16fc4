// Start-up: the postal database is looked for when the window is created and
// checked once the window is on screen, before the last selection is loaded.
#include <QMetaObject>
#include <QShowEvent>
#include <filesystem>

#include "frm_main.h"

namespace kel {

void TFrmMain::FormCreate() {
    TaskbarAvailable = taskbar_.InitializeTaskbarAPI();
    std::error_code error;
    DatabasePresent = std::filesystem::exists(paths_.DatabaseFile, error);
    if (DatabasePresent) {
        // The password is read alone here: a wrong site address must not stop the
        // program, only a run (see btnActionClick).
        DatabasePassword = ReadConfigValue(paths_.ConfigFiles, "Database", "Password").value_or("");
        // Opened at the first lookup of a run.
        Adocn = std::make_unique<PostalDatabase>(paths_.DatabaseFile, DatabasePassword);
    }
}

void TFrmMain::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!shown_ && !event->spontaneous()) {
        shown_ = true;
        FormShow();
    }
}

void TFrmMain::FormShow() {
    // Runs the check after the window has been painted on screen.
    QMetaObject::invokeMethod(this, &TFrmMain::StartupCheck, Qt::QueuedConnection);
}

void TFrmMain::StartupCheck() {
    // A file that cannot be opened with the configured password, or that lacks the
    // postal table, is as unusable as a missing one.
    if (!DatabasePresent || !CheckPostalDatabase(paths_.DatabaseFile, DatabasePassword).empty()) {
        ShowBox({QStringLiteral("DBファイルの設定が正しくありません。\n管理者に確認してください。"),
                 QStringLiteral("設定エラー"), MsgIcon::Information, MsgButtons::Ok, MsgAnswer::Ok,
                 true});
        TerminateApplication();
        return;
    }
    LoadSettings();
}

}  // namespace kel

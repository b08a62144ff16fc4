// The program entry: one instance per user, the main window, its message loop.
#include <QApplication>
#include <QDir>
#include <QLockFile>
#include <QStandardPaths>
#include <cstdio>
#include <cstring>
#include <exception>

#include "common/paths.h"
#include "common/version.h"
#include "dialogs.h"
#include "frm_main.h"

namespace {

// Errors escaping an event handler are shown and the program goes on, the way
// the original platform's application object handles them.
class KelmoraApplication : public QApplication {
public:
    KelmoraApplication(int& argc, char** argv, kel::Dialogs& dialogs)
        : QApplication(argc, argv), dialogs_(dialogs) {}

    bool notify(QObject* receiver, QEvent* event) override {
        try {
            return QApplication::notify(receiver, event);
        } catch (const std::exception& error) {
            ShowError(QString::fromUtf8(error.what()));
        } catch (...) {
            ShowError(QString());
        }
        return false;
    }

    void ShowError(const QString& text) {
        dialogs_.ShowMessage(activeWindow(), {text, applicationDisplayName(), kel::MsgIcon::Error,
                                              kel::MsgButtons::Ok, kel::MsgAnswer::Ok, true});
    }

private:
    kel::Dialogs& dialogs_;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        const kel::ProgramPaths paths = kel::DecidePaths(kel::ReadPathEnvironment());
        std::fputs(kel::VersionText("kelmora", paths.Licences).c_str(), stdout);
        return 0;
    }
    const kel::ProgramPaths paths = kel::StartupPaths();

    // The per-user lock "Kelmora_Search": a second start ends at once, showing nothing.
    QString lockFile = QString::fromStdString(paths.InstanceLockFile);
    if (lockFile.isEmpty()) {
        QString lockFolder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
        if (lockFolder.isEmpty()) lockFolder = QDir::tempPath();
        lockFile = lockFolder + QStringLiteral("/Kelmora_Search.lock");
    }
    QLockFile lock(lockFile);
    if (paths.Error.empty() && !lock.tryLock(0)) return 1;

    kel::QtDialogs dialogs;
    KelmoraApplication app(argc, argv, dialogs);
    QApplication::setApplicationName(QStringLiteral("kelmora"));
    QApplication::setApplicationDisplayName(QStringLiteral("ケルモラ"));
    QApplication::setDesktopFileName(QStringLiteral("kelmora"));

    if (!paths.Error.empty()) {
        app.ShowError(QString::fromStdString(paths.Error));
        return 1;
    }
    int exitCode = 0;
    try {
        kel::TFrmMain window(dialogs, kel::FrmMainPaths::From(paths));
        QObject::connect(&window, &kel::TFrmMain::TerminateRequested, &app, &QApplication::quit,
                         Qt::QueuedConnection);
        window.show();
        exitCode = QApplication::exec();
    } catch (const std::exception& error) {
        app.ShowError(QString::fromUtf8(error.what()));
    } catch (...) {
        app.ShowError(QString());
    }
    return exitCode;
}

// The program entry: one instance per user, Qt's Japanese texts, the main
// window and its message loop.
#include <QApplication>
#include <QDir>
#include <QStandardPaths>
#include <cstdio>
#include <cstring>
#include <exception>

#include "app_icon.h"
#include "common/paths.h"
#include "common/version.h"
#include "dialogs.h"
#include "main_window.h"
#include "qt_translations.h"
#include "single_instance.h"

namespace {

// Errors escaping an event handler are shown in a message box and the program
// goes on, rather than ending with the unsaved state of a run lost.
class KelmoraApplication : public QApplication {
public:
    KelmoraApplication(int& argc, char** argv, kel::Dialogs& dialogs)
        : QApplication(argc, argv), dialogs_(dialogs) {}

    bool notify(QObject* receiver, QEvent* event) override {
        try {
            return QApplication::notify(receiver, event);
        } catch (const std::exception& error) {
            showError(QString::fromUtf8(error.what()));
        } catch (...) {
            showError(QString());
        }
        return false;
    }

    void showError(const QString& text) {
        dialogs_.ShowMessage(activeWindow(), {text, QStringLiteral("エラー"), kel::MsgIcon::Error,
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

    // The per-user lock "Kelmora_Search": a second start shows nothing and ends at
    // once, bringing the running window forward.
    QString lockFile = QString::fromStdString(paths.InstanceLockFile);
    if (lockFile.isEmpty()) {
        QString lockFolder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
        if (lockFolder.isEmpty()) lockFolder = QDir::tempPath();
        lockFile = lockFolder + QStringLiteral("/Kelmora_Search.lock");
    }
    kel::SingleInstance instance(lockFile);
    if (paths.Error.empty() && !instance.claim()) {
        const QCoreApplication wakeOnly(argc, argv);
        instance.wakeRunning();
        return 1;
    }

    kel::QtDialogs dialogs;
    KelmoraApplication app(argc, argv, dialogs);
    QApplication::setApplicationName(QStringLiteral("kelmora"));
    // No display name: the platform would append it to every caption ("エラー — ...").
    QApplication::setDesktopFileName(QStringLiteral("kelmora"));
    QGuiApplication::setWindowIcon(kel::applicationIcon());
    kel::QtTranslations translations(QLocale::system());

    if (!paths.Error.empty()) {
        app.showError(QString::fromStdString(paths.Error));
        return 1;
    }
    int exitCode = 0;
    try {
        kel::MainWindow window(dialogs, kel::DataFiles::from(paths));
        instance.listen();
        QObject::connect(&instance, &kel::SingleInstance::anotherStartRequested, &window,
                         &kel::MainWindow::bringToFront);
        QObject::connect(&window, &kel::MainWindow::terminateRequested, &app, &QApplication::quit,
                         Qt::QueuedConnection);
        window.show();
        exitCode = QApplication::exec();
    } catch (const std::exception& error) {
        app.showError(QString::fromUtf8(error.what()));
    } catch (...) {
        app.showError(QString());
    }
    return exitCode;
}

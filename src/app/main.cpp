// The program entry: one instance per user, the main window, its message loop.
#include <QApplication>
#include <QDir>
#include <QLockFile>
#include <QStandardPaths>
#include <exception>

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
    // The per-user lock "Kelmora_Search": a second start ends at once, showing nothing.
    QString lockFolder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (lockFolder.isEmpty()) lockFolder = QDir::tempPath();
    QLockFile lock(lockFolder + QStringLiteral("/Kelmora_Search.lock"));
    if (!lock.tryLock(0)) return 1;

    kel::QtDialogs dialogs;
    KelmoraApplication app(argc, argv, dialogs);
    QApplication::setApplicationName(QStringLiteral("kelmora"));
    QApplication::setApplicationDisplayName(QStringLiteral("ケルモラ"));
    QApplication::setDesktopFileName(QStringLiteral("kelmora"));

    int exitCode = 0;
    try {
        kel::TFrmMain window(dialogs);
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

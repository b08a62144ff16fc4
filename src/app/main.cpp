// The program entry: one instance per user, Qt's Japanese texts, the main
// window and its message loop.
#include <QApplication>
#include <QDir>
#include <QLockFile>
#include <QStandardPaths>
#include <exception>

#include "dialogs.h"
#include "main_window.h"
#include "qt_translations.h"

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
            showError(QString::fromUtf8(error.what()));
        } catch (...) {
            showError(QString());
        }
        return false;
    }

    void showError(const QString& text) {
        dialogs_.ShowMessage(activeWindow(), {text, QStringLiteral("Error"), kel::MsgIcon::Error,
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
    // No display name: the platform would append it to every caption ("Error — ...").
    QApplication::setDesktopFileName(QStringLiteral("kelmora"));
    kel::QtTranslations translations(QLocale::system());

    int exitCode = 0;
    try {
        kel::MainWindow window(dialogs);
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

// The end-of-run notification on Windows: a balloon from the program's icon in
// the notification area, where Windows shows it as a toast.
#include <QApplication>
#include <QSystemTrayIcon>

#include "app_icon.h"
#include "desktop_notifier.h"

namespace kel {

void DesktopNotifier::notify(const QString& summary, const QString& body) {
    if (!qApp || !QSystemTrayIcon::isSystemTrayAvailable()) return;
    // One icon for the program's lifetime, owned by the application object, so
    // that later notifications reuse it and it leaves the area when the program ends.
    const QString name = QStringLiteral("kelmora-notification-icon");
    auto* icon = qApp->findChild<QSystemTrayIcon*>(name, Qt::FindDirectChildrenOnly);
    if (!icon) {
        icon = new QSystemTrayIcon(applicationIcon(), qApp);
        icon->setObjectName(name);
        icon->setToolTip(QStringLiteral("ケルモラ"));
    }
    icon->show();
    icon->showMessage(summary, body, QSystemTrayIcon::Information);
}

}  // namespace kel

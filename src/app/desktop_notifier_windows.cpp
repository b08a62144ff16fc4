// The end-of-run notice on Windows, which has no D-Bus: a balloon from the
// program's icon in the notification area, which Windows shows as a toast.
// Clicking it brings the window forward, as the notice's action does on Linux.
#include <QSystemTrayIcon>

#include "app_icon.h"
#include "desktop_notifier.h"

namespace kel {

DesktopNotifier::DesktopNotifier() = default;

void DesktopNotifier::notify(const Notice& notice, std::function<void()> activated) {
    if (!QSystemTrayIcon::isSystemTrayAvailable()) return;
    activated_ = std::move(activated);
    // One icon while the notifier lives; it leaves the area with the window.
    auto* icon = findChild<QSystemTrayIcon*>(QString(), Qt::FindDirectChildrenOnly);
    if (!icon) {
        icon = new QSystemTrayIcon(applicationIcon(), this);
        icon->setToolTip(QStringLiteral("ケルモラ"));
        connect(icon, &QSystemTrayIcon::messageClicked, this,
                [this] { onActionInvoked(shown_, QString()); });
    }
    icon->show();
    ++shown_;
    // A lasting notice (pages missing, a run given up) is a warning, kept on
    // screen as long as Windows lets it stay.
    icon->showMessage(notice.Summary, notice.Body,
                      notice.Lasting ? QSystemTrayIcon::Warning : QSystemTrayIcon::Information,
                      notice.Lasting ? 0 : 10000);
}

void DesktopNotifier::onActionInvoked(uint id, const QString&) {
    if (id != 0 && id == shown_ && activated_) activated_();
}

}  // namespace kel

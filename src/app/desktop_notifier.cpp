#include "desktop_notifier.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QStringList>
#include <QVariantMap>

namespace kel {

void DesktopNotifier::notify(const QString& summary, const QString& body) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QString::fromLatin1(NotificationsService), QString::fromLatin1(NotificationsPath),
        QString::fromLatin1(NotificationsService), QStringLiteral("Notify"));
    // Notify(app_name, replaces_id, app_icon, summary, body, actions, hints, expire_timeout)
    call << QStringLiteral("ケルモラ") << quint32(0) << QStringLiteral("kelmora") << summary << body
         << QStringList() << QVariantMap() << qint32(-1);
    // No answer is awaited: with no service the bus answers with an error nobody reads.
    call.setAutoStartService(true);
    bus.send(call);
}

}  // namespace kel

#include "desktop_notifier.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QImage>
#include <QStringList>
#include <QVariantMap>

#include "app_icon.h"

namespace kel {

namespace {

// The "image-data" hint: width, height, row stride, alpha, bits per sample,
// channels and the RGBA bytes, as the desktop notification protocol defines them.
struct NoticeImage {
    QImage Image;
};

QDBusArgument& operator<<(QDBusArgument& argument, const NoticeImage& image) {
    const QImage rgba = image.Image.convertToFormat(QImage::Format_RGBA8888);
    argument.beginStructure();
    argument << rgba.width() << rgba.height() << static_cast<int>(rgba.bytesPerLine()) << true << 8
             << 4
             << QByteArray(reinterpret_cast<const char*>(rgba.constBits()),
                           static_cast<int>(rgba.sizeInBytes()));
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, NoticeImage&) { return argument; }

}  // namespace

}  // namespace kel

Q_DECLARE_METATYPE(kel::NoticeImage)

namespace kel {

DesktopNotifier::DesktopNotifier() { qDBusRegisterMetaType<NoticeImage>(); }

void DesktopNotifier::notify(const Notice& notice, std::function<void()> activated) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return;
    const QString service = QString::fromLatin1(NotificationsService);
    const QString path = QString::fromLatin1(NotificationsPath);
    if (!listening_)
        listening_ = bus.connect(service, path, service, QStringLiteral("ActionInvoked"), this,
                                 SLOT(onActionInvoked(uint, QString)));
    activated_ = std::move(activated);
    shown_ = 0;

    QVariantMap hints;
    hints.insert(QStringLiteral("desktop-entry"), QStringLiteral("kelmora"));
    hints.insert(QStringLiteral("image-data"),
                 QVariant::fromValue(NoticeImage{applicationIcon().pixmap(64, 64).toImage()}));
    // Critical: the service keeps it on screen until it is dismissed.
    hints.insert(QStringLiteral("urgency"), QVariant::fromValue(uchar(notice.Lasting ? 2 : 1)));
    QDBusMessage call =
        QDBusMessage::createMethodCall(service, path, service, QStringLiteral("Notify"));
    // Notify(app_name, replaces_id, app_icon, summary, body, actions, hints, expire_timeout)
    call << QStringLiteral("ケルモラ") << quint32(0) << QStringLiteral("kelmora") << notice.Summary
         << notice.Body << QStringList{QStringLiteral("default"), QStringLiteral("表示")} << hints
         << qint32(notice.Lasting ? 0 : -1);
    call.setAutoStartService(true);
    // The answer (the notice's id) comes when it comes; nothing waits for it.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        const QDBusPendingReply<uint> reply = *w;
        if (reply.isValid()) shown_ = reply.value();
        w->deleteLater();
    });
}

void DesktopNotifier::onActionInvoked(uint id, const QString&) {
    if (id != 0 && id == shown_ && activated_) activated_();
}

}  // namespace kel

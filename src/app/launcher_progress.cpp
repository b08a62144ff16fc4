/*
 * Sends progress as a D-Bus signal on the session bus; showing and hiding differ only in the
 * values passed to send.
 */
#include "launcher_progress.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QVariantMap>

namespace kel {

bool LauncherProgress::isAvailable() { return QDBusConnection::sessionBus().isConnected(); }

void LauncherProgress::show(quint64 current, quint64 maximum) {
    // A maximum of 0 sends 0.0 rather than dividing by zero; 250 of 1000 sends 0.25.
    send(maximum == 0 ? 0.0 : static_cast<double>(current) / static_cast<double>(maximum), true);
}

void LauncherProgress::hide() { send(0.0, false); }

void LauncherProgress::send(double progress, bool visible) {
    QDBusMessage signal = QDBusMessage::createSignal(QString::fromLatin1(LauncherEntryPath),
                                                     QString::fromLatin1(LauncherEntryInterface),
                                                     QStringLiteral("Update"));
    const QVariantMap properties{{QStringLiteral("progress"), progress},
                                 {QStringLiteral("progress-visible"), visible}};
    signal << QString::fromLatin1(LauncherEntryApp) << properties;
    // A signal has no reply, so nothing here waits for a dock.
    QDBusConnection::sessionBus().send(signal);
}

}  // namespace kel

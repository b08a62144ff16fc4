#include "single_instance.h"

#include <QFileInfo>
#include <QLocalSocket>

namespace kel {

namespace {

constexpr int WakeWaitMs = 2000;

}  // namespace

SingleInstance::SingleInstance(const QString& lockFile)
    : lockFile_(lockFile),
      socketPath_(QFileInfo(lockFile).absolutePath() + QStringLiteral("/Kelmora_Search.socket")) {}

bool SingleInstance::claim() { return lock_.TryLock(lockFile_.toStdString()); }

void SingleInstance::listen() {
    // The lock is ours: a socket left by an instance that crashed can go.
    QLocalServer::removeServer(socketPath_);
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_.listen(socketPath_)) return;  // no wake-up then; the lock still holds
    connect(&server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* caller = server_.nextPendingConnection()) {
            caller->disconnectFromServer();
            caller->deleteLater();
            emit anotherStartRequested();
        }
    });
}

void SingleInstance::wakeRunning() const {
    QLocalSocket socket;
    socket.connectToServer(socketPath_);
    if (socket.waitForConnected(WakeWaitMs)) socket.disconnectFromServer();
}

}  // namespace kel

// One window per user: the lock "Kelmora_Search" and, beside it, a local socket
// through which a later start asks the running window to come forward.
#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QString>

namespace kel {

class SingleInstance : public QObject {
    Q_OBJECT

public:
    explicit SingleInstance(const QString& lockFile);

    // Takes the lock: true when no other instance holds it.
    bool claim();
    // Once the application object exists: listens for later starts.
    void listen();
    // A later start: asks the instance holding the lock to come forward. Needs
    // an application object; waits for nothing but the socket.
    void wakeRunning() const;

signals:
    // Another start was made while this instance runs.
    void anotherStartRequested();

private:
    QLockFile lock_;
    QString socketPath_;
    QLocalServer server_;
};

}  // namespace kel

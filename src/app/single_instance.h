// One window per user: the lock "Kelmora_Search" and, beside it, a local socket
// through which a later start asks the running window to come forward.
#pragma once

#include <QLocalServer>
#include <QObject>
#include <QString>

#include "platform/file_lock.h"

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
    // Held by the system for this process: a window that was killed leaves no lock
    // behind that the next start would have to wait out.
    FileLock lock_;
    QString lockFile_;
    QString socketPath_;
    QLocalServer server_;
};

}  // namespace kel

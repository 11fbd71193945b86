#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

namespace kestrova::app {

// One running program per user. The first process to start becomes the primary instance: it holds
// an exclusive lock on "kestrova-instance-<uid>.lock" for its whole life and serves the local
// socket "kestrova-instance-<uid>" beside it. A later process finds the lock taken, asks the
// primary through the socket to show itself and ends.
//
// Both files live in $XDG_RUNTIME_DIR when it is set, otherwise in a folder "kestrova-<uid>" of
// our own (mode 0700) in /tmp. The socket is owner-only and the primary answers only peers of its
// own user id. Because the kernel drops the lock of a process that dies, a socket file found by a
// process that got the lock was left by a crashed instance and is replaced.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(QObject* parent = nullptr);
    ~SingleInstance() override;

    // Makes this process the primary instance. False when another instance runs. When the socket
    // cannot be served (no usable folder), the program still runs alone: true.
    bool becomePrimary();

    // Asks the running primary instance to show itself. False when none could be reached.
    bool notifyPrimary();

    // The socket path used for this user (for diagnostics and tests).
    QString socketPath() const;

signals:
    // A later start asked this (primary) instance to show itself.
    void showRequested();

private:
    void acceptConnections();

    QString folder_;
    QLocalServer* server_ = nullptr;
    int lockFd_ = -1;
};

}  // namespace kestrova::app

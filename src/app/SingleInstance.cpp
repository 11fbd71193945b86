#include "app/SingleInstance.h"

#include "platform/PrivateSocket.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <QTimer>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kestrova::app {

namespace {

constexpr char showRequest[] = "show\n";
// A primary that holds the lock but is not listening yet (it is starting) gets this long.
constexpr int connectPatienceMs = 3000;

QString baseName() { return QStringLiteral("kestrova-instance-%1").arg(::getuid()); }

QString privateFolder() { return QString::fromStdString(platform::privateRuntimeFolder()); }

// Opens the lock file; -1 when it cannot be opened.
int openLockFile(const QString& folder) {
    const QByteArray path = (folder + u'/' + baseName() + QStringLiteral(".lock")).toLocal8Bit();
    return ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
}

// Takes the exclusive lock without waiting. The lock belongs to the open file, so two objects in
// one process exclude each other as two processes do.
bool tryLock(int fd) { return ::flock(fd, LOCK_EX | LOCK_NB) == 0; }

}  // namespace

SingleInstance::SingleInstance(QObject* parent) : QObject(parent), folder_(privateFolder()) {}

SingleInstance::~SingleInstance() {
    if (server_ != nullptr)
        server_->close();  // removes the socket file
    if (lockFd_ >= 0)
        ::close(lockFd_);
}

QString SingleInstance::socketPath() const {
    return folder_.isEmpty() ? QString() : folder_ + u'/' + baseName();
}

bool SingleInstance::becomePrimary() {
    if (lockFd_ >= 0)
        return true;
    if (folder_.isEmpty())
        return true;  // nowhere to meet other instances: run alone

    const int fd = openLockFile(folder_);
    if (fd < 0) {
        // Without a lock file the socket itself tells whether another instance answers.
        QLocalSocket probe;
        probe.connectToServer(socketPath());
        if (probe.waitForConnected(500))
            return false;
    } else if (!tryLock(fd)) {
        ::close(fd);
        return false;
    } else {
        lockFd_ = fd;
    }

    if (!platform::removeStaleSocket(socketPath().toStdString()))
        return true;
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server_, &QLocalServer::newConnection, this, &SingleInstance::acceptConnections);
    if (!server_->listen(socketPath())) {
        std::fprintf(stderr, "kestrova: cannot serve %s: %s\n", qPrintable(socketPath()),
                     qPrintable(server_->errorString()));
        delete server_;
        server_ = nullptr;
    }
    return true;
}

bool SingleInstance::notifyPrimary() {
    if (folder_.isEmpty())
        return false;
    // Lock free: nobody is primary, so nobody would answer.
    const int fd = openLockFile(folder_);
    if (fd >= 0) {
        const bool nobody = tryLock(fd);
        ::close(fd);
        if (nobody)
            return false;
    }

    QLocalSocket socket;
    QDeadlineTimer deadline(connectPatienceMs);
    for (;;) {
        socket.connectToServer(socketPath());
        if (socket.waitForConnected(500))
            break;
        if (deadline.hasExpired())
            return false;
        QThread::msleep(100);
    }
    socket.write(showRequest);
    const bool sent = socket.waitForBytesWritten(1000) || socket.bytesToWrite() == 0;
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(1000);
    return sent;
}

void SingleInstance::acceptConnections() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        if (!platform::peerIsSameUser(static_cast<int>(socket->socketDescriptor()))) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        // One request per connection. The sender may already have gone: its bytes are still read.
        auto handle = [this, socket] {
            while (socket->canReadLine()) {
                if (socket->readLine() == showRequest)
                    emit showRequested();
            }
        };
        connect(socket, &QLocalSocket::readyRead, this, handle);
        connect(socket, &QLocalSocket::disconnected, this, [socket, handle] {
            handle();
            socket->deleteLater();
        });
        handle();
        // A peer that never finishes its request does not keep a connection for ever.
        QTimer::singleShot(5000, socket, [socket] {
            socket->abort();
            socket->deleteLater();
        });
    }
}

}  // namespace kestrova::app

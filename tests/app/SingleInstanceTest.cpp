// The per-user instance socket: one primary, later starts hand over to it, crashed instances'
// leftovers do not block a new start.
#include "app/SingleInstance.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

using kestrova::app::SingleInstance;

namespace {

// Leaves a socket file at `path` with nobody listening, as a killed instance does.
bool plantDeadSocket(const QString& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray bytes = path.toLocal8Bit();
    if (fd < 0 || bytes.size() >= int(sizeof address.sun_path))
        return false;
    std::memcpy(address.sun_path, bytes.constData(), bytes.size());
    const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return bound;
}

mode_t permissions(const QString& path) {
    struct stat info {};
    if (::lstat(path.toLocal8Bit().constData(), &info) != 0)
        return 07777;
    return info.st_mode & 0777;
}

}  // namespace

class SingleInstanceTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir runtime_;

private slots:
    void init() {
        QVERIFY(runtime_.isValid());
        // Every case gets an empty runtime folder of its own.
        const QString folder = runtime_.path() + QStringLiteral("/%1").arg(QTest::currentTestFunction());
        QVERIFY(QDir().mkpath(folder));
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", folder.toLocal8Bit());
    }

    void socketIsPerUserAndOwnerOnlyInTheRuntimeFolder() {
        SingleInstance primary;
        QVERIFY(primary.becomePrimary());
        const QString path = primary.socketPath();
        QCOMPARE(QFileInfo(path).absolutePath(), QString::fromLocal8Bit(qgetenv("XDG_RUNTIME_DIR")));
        QVERIFY2(QFileInfo(path).fileName().contains(QString::number(::getuid())), qPrintable(path));
        QVERIFY(QFileInfo::exists(path));
        QCOMPARE(permissions(path) & 077, mode_t(0));
    }

    void secondObjectHandsOverToTheFirst() {
        SingleInstance primary;
        QSignalSpy shown(&primary, &SingleInstance::showRequested);
        QVERIFY(primary.becomePrimary());

        SingleInstance later;
        QVERIFY(!later.becomePrimary());
        QVERIFY(later.notifyPrimary());
        QTRY_COMPARE(shown.count(), 1);

        // Each later start asks again.
        QVERIFY(later.notifyPrimary());
        QTRY_COMPARE(shown.count(), 2);
        QTest::qWait(100);
        QCOMPARE(shown.count(), 2);
    }

    void nothingToNotifyWithoutPrimary() {
        SingleInstance alone;
        QVERIFY(!alone.notifyPrimary());
    }

    void endedPrimaryFreesTheName() {
        QString path;
        {
            SingleInstance first;
            QVERIFY(first.becomePrimary());
            path = first.socketPath();
        }
        QVERIFY(!QFileInfo::exists(path));
        SingleInstance next;
        QSignalSpy shown(&next, &SingleInstance::showRequested);
        QVERIFY(next.becomePrimary());
        SingleInstance later;
        QVERIFY(!later.becomePrimary());
        QVERIFY(later.notifyPrimary());
        QTRY_COMPARE(shown.count(), 1);
    }

    void staleSocketOfACrashedInstanceIsReplaced() {
        SingleInstance probe;
        QVERIFY(plantDeadSocket(probe.socketPath()));
        QVERIFY(QFileInfo::exists(probe.socketPath()));

        SingleInstance primary;
        QSignalSpy shown(&primary, &SingleInstance::showRequested);
        QVERIFY(primary.becomePrimary());
        SingleInstance later;
        QVERIFY(!later.becomePrimary());
        QVERIFY(later.notifyPrimary());
        QTRY_COMPARE(shown.count(), 1);
    }

    // A process that holds the name and dies without clean-up (no destructor runs) leaves its
    // socket file behind; the kernel frees its lock, so the next start becomes primary.
    void killedProcessDoesNotBlockTheNextStart() {
        int toChild[2];
        int fromChild[2];
        QVERIFY(::pipe(toChild) == 0 && ::pipe(fromChild) == 0);
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            ::close(toChild[1]);
            ::close(fromChild[0]);
            auto* held = new SingleInstance;  // never destroyed
            const char answer = held->becomePrimary() ? 'y' : 'n';
            (void)!::write(fromChild[1], &answer, 1);
            char wait;
            (void)!::read(toChild[0], &wait, 1);
            ::_exit(0);
        }
        ::close(toChild[0]);
        ::close(fromChild[1]);
        char answer = 0;
        QCOMPARE(::read(fromChild[0], &answer, 1), ssize_t(1));
        QCOMPARE(answer, 'y');

        SingleInstance meanwhile;
        QVERIFY(!meanwhile.becomePrimary());
        QVERIFY(meanwhile.notifyPrimary());  // queued at the child's socket, which never reads it

        ::close(toChild[1]);  // the child ends
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        ::close(fromChild[0]);
        QVERIFY(QFileInfo::exists(meanwhile.socketPath()));

        SingleInstance next;
        QSignalSpy shown(&next, &SingleInstance::showRequested);
        QVERIFY(next.becomePrimary());
        QVERIFY(meanwhile.notifyPrimary());
        QTRY_COMPARE(shown.count(), 1);
    }

    // Only a socket is taken for a leftover: any other file at that name stays untouched, and
    // the program still starts (alone).
    void otherFileAtTheSocketNameIsLeftAlone() {
        SingleInstance primary;
        QFile planted(primary.socketPath());
        QVERIFY(planted.open(QIODevice::WriteOnly));
        planted.write("keep me");
        planted.close();

        QVERIFY(primary.becomePrimary());
        QVERIFY(planted.open(QIODevice::ReadOnly));
        QCOMPARE(planted.readAll(), QByteArray("keep me"));
        SingleInstance later;
        QVERIFY(!later.becomePrimary());
    }

    void withoutRuntimeFolderAPrivateFolderInTmp() {
        qunsetenv("XDG_RUNTIME_DIR");
        SingleInstance instance;
        const QString folder = QStringLiteral("/tmp/kestrova-%1").arg(::getuid());
        QCOMPARE(QFileInfo(instance.socketPath()).absolutePath(), folder);
        QCOMPARE(permissions(folder), mode_t(0700));
    }
};

QTEST_GUILESS_MAIN(SingleInstanceTest)
#include "SingleInstanceTest.moc"

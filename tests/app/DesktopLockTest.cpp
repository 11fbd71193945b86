// Locking with the desktop: the screen savers' ActiveChanged and the login manager's
// PrepareForSleep and Session.Lock, sent for real on the private session bus this test runs on
// (dbus-run-session). The window is given that bus for both of its buses; the login manager is a
// stand-in that owns its name on a connection of its own and answers the session look-up.
#include "MainWindowFixture.h"

#include "app/LockController.h"
#include "app/MainWindowIds.h"
#include "app/MainWindowUi.h"

#include <QAction>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVirtualObject>
#include <QTest>

#include <optional>
#include <unistd.h>

using namespace main_window_test;
using kestrova::app::WindowLockState;
using kestrova::platform::DesktopBuses;
using kestrova::platform::DesktopLockListener;
using kestrova::platform::LoginSessionRow;
namespace button_id = kestrova::app::button_id;
namespace command_id = kestrova::app::command_id;

namespace {

// Two login session paths. ThisSession is the one GetSessionByPID returns; a Lock signal on
// OtherSession is expected to leave the window open unless that session is the one being watched.
const QString ThisSession = QStringLiteral("/org/freedesktop/login1/session/_32");
const QString OtherSession = QStringLiteral("/org/freedesktop/login1/session/_33");
const QString ScreenSaver = QStringLiteral("org.freedesktop.ScreenSaver");
const QString GnomeScreenSaver = QStringLiteral("org.gnome.ScreenSaver");
// These come from DesktopLockListener's own constants, so the test and the listener agree on the
// path and interface names.
const QString LoginPath = QString::fromLatin1(DesktopLockListener::LoginPath);
const QString LoginManager = QString::fromLatin1(DesktopLockListener::LoginManagerInterface);
const QString LoginSession = QString::fromLatin1(DesktopLockListener::LoginSessionInterface);

// A signal as the desktop sends it.
struct DesktopSignal {
    QString path;
    QString interface;
    QString name;
    QVariantList arguments;
};

// The login manager as far as the window asks it: GetSessionByPID (for this process only, when
// `knowsThisProcess`) and ListSessions (when `sessions` is set). Everything else is refused.
class LoginManagerStandIn : public QDBusVirtualObject {
public:
    // bus() connects by this name on every call. Until disconnectFromBus runs, Qt hands back the
    // same named connection, so every signal the test sends comes from this connection and not
    // from the window's sessionBus().
    static constexpr const char* ConnectionName = "login-manager-stand-in";

    // The test sets knowsThisProcess and sessions after construction and before start(), because
    // the window asks the login manager while it starts.
    bool knowsThisProcess = true;
    std::optional<QList<LoginSessionRow>> sessions;

    LoginManagerStandIn()
    {
        // The row types are registered before any ListSessions reply has to marshal them. Failing
        // to take the service name or the path is fatal, for example when the name is already
        // owned on this bus.
        qDBusRegisterMetaType<LoginSessionRow>();
        qDBusRegisterMetaType<QList<LoginSessionRow>>();
        if (!bus().registerService(QString::fromLatin1(DesktopLockListener::LoginService)) ||
            !bus().registerVirtualObject(LoginPath, this))
            qFatal("the login manager stand-in cannot take its name");
    }

    ~LoginManagerStandIn() override
    {
        // Undoes the constructor in reverse order and then drops the named connection, so the next
        // fixture's connectToBus opens a fresh connection that can take the name again.
        bus().unregisterObject(LoginPath);
        bus().unregisterService(QString::fromLatin1(DesktopLockListener::LoginService));
        QDBusConnection::disconnectFromBus(QString::fromLatin1(ConnectionName));
    }

    // The stand-in's connection; it also sends the desktop's signals.
    static QDBusConnection bus()
    {
        return QDBusConnection::connectToBus(QDBusConnection::SessionBus, QString::fromLatin1(ConnectionName));
    }

    QString introspect(const QString&) const override { return {}; }

    // Only calls on the login manager interface are handled; returning false leaves any other
    // message unhandled.
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        if (message.interface() != LoginManager)
            return false;
        // The answer is a NoSuchSession error unless one of two cases applies: GetSessionByPID
        // with this process's pid while knowsThisProcess is true returns ThisSession, and
        // ListSessions while sessions is set returns those rows. With sessions empty, the row "no
        // answer at all" therefore gets errors for both calls.
        QDBusMessage reply = message.createErrorReply(QStringLiteral("org.freedesktop.login1.NoSuchSession"),
                                                      QStringLiteral("no session"));
        if (message.member() == QLatin1String("GetSessionByPID") && knowsThisProcess &&
            message.arguments().value(0).toUInt() == static_cast<uint>(QCoreApplication::applicationPid()))
            reply = message.createReply(QVariant::fromValue(QDBusObjectPath(ThisSession)));
        else if (message.member() == QLatin1String("ListSessions") && sessions)
            reply = message.createReply(QVariant::fromValue(*sessions));
        // Every handled call gets exactly one reply, so the window's call never waits for a
        // timeout.
        connection.send(reply);
        return true;
    }
};

// A call on `connection` that the bus answers; by then the bus has passed on everything the
// connection sent before, and the connection has read everything sent to it before the answer.
void roundTrip(QDBusConnection connection)
{
    // A blocking call to the bus daemon. Any answer other than a reply, such as an error, is
    // fatal.
    const QDBusMessage answer = connection.call(QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetId")));
    if (answer.type() != QDBusMessage::ReplyMessage)
        qFatal("the session bus does not answer");
}

// A window on a small repository whose passphrase is "secret", hearing the desktop on the test's
// session bus.
struct DesktopLockFixture : MainWindowFixture {
    // Built as a member, so the login manager owns its name before start() creates the window that
    // queries it.
    LoginManagerStandIn loginManager;
    std::string repository = makeRepository("Family.kvf", "secret", {{"Mail", {"ann", "pw1", "", "", "", ""}, ""}});

    DesktopLockFixture()
    {
        // The factory returns the test's session bus for both of the window's buses, so
        // PrepareForSleep and Session.Lock arrive on it together with the screen saver signals.
        desktopBuses = [] { return DesktopBuses{QDBusConnection::sessionBus(), QDBusConnection::sessionBus()}; };
    }

    CVelmoraDlg& start()
    {
        if (!startWith(repository, "secret"))
            qFatal("the window did not start");
        // The session to listen to is known, and the window's bus has its listening in place.
        if (!QTest::qWaitFor([this] { return window->desktopLockListener().isSessionLookupDone(); }))
            qFatal("the login manager was never asked");
        // Without this round trip, the bus could still be processing the window's match rules when
        // the first signal is sent. The signal would then not reach the window, and the lock tests
        // would fail for reasons unrelated to the window.
        roundTrip(QDBusConnection::sessionBus());
        return *window;
    }

    // Sends `signal` from the desktop and returns once the window has handled it.
    void send(const DesktopSignal& signal)
    {
        // The steps run in a fixed order. The signal is sent from the other connection. The first
        // round trip makes sure the bus has passed it on, and the second makes sure the window's
        // connection has read it. Posting and processing events then delivers it to the window's
        // handlers, so the assertions can run without waiting.
        QDBusMessage message = QDBusMessage::createSignal(signal.path, signal.interface, signal.name);
        message.setArguments(signal.arguments);
        if (!LoginManagerStandIn::bus().send(message))
            qFatal("the signal was not sent");
        roundTrip(LoginManagerStandIn::bus());
        roundTrip(QDBusConnection::sessionBus());
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }

    std::string log() const { return logOf(repository); }
    // Counts log entries ending in "] Repository Locked" plus CRLF, searching again one character
    // after each hit. Two lock entries give 2; a line without the CRLF is not counted.
    int lockLines() const
    {
        const std::string text = log();
        int count = 0;
        for (auto at = text.find("] Repository Locked\r\n"); at != std::string::npos;
             at = text.find("] Repository Locked\r\n", at + 1))
            ++count;
        return count;
    }
};

// Every signal that means "lock now".
const std::vector<std::pair<const char*, DesktopSignal>>& lockSignals()
{
    // Five signals: ActiveChanged(true) on two freedesktop paths and on the GNOME interface,
    // PrepareForSleep(true), and Lock with no arguments on ThisSession. The function-local static
    // is built once, on the first call, and is shared by the data rows and the loops.
    static const std::vector<std::pair<const char*, DesktopSignal>> all{
        {"freedesktop screen saver", {QStringLiteral("/org/freedesktop/ScreenSaver"), ScreenSaver,
                                      QStringLiteral("ActiveChanged"), {true}}},
        {"freedesktop screen saver on another path", {QStringLiteral("/ScreenSaver"), ScreenSaver,
                                                      QStringLiteral("ActiveChanged"), {true}}},
        {"GNOME screen saver", {QStringLiteral("/org/gnome/ScreenSaver"), GnomeScreenSaver,
                                QStringLiteral("ActiveChanged"), {true}}},
        {"about to suspend", {LoginPath, LoginManager, QStringLiteral("PrepareForSleep"), {true}}},
        {"this session locked", {ThisSession, LoginSession, QStringLiteral("Lock"), {}}},
    };
    return all;
}

}  // namespace

// These let DesktopSignal and the optional session list serve as QTest data columns.
Q_DECLARE_METATYPE(DesktopSignal)
Q_DECLARE_METATYPE(std::optional<QList<LoginSessionRow>>)

class DesktopLockTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY2(QDBusConnection::sessionBus().isConnected(), "run on a session bus of its own (dbus-run-session)");
        // Clears XDG_SESSION_ID so the runner's environment cannot change which session is
        // watched; only the session test sets it, for the length of one start().
        qunsetenv("XDG_SESSION_ID");
    }

    void theDesktopLocksAnOpenRepository_data()
    {
        QTest::addColumn<DesktopSignal>("signal");
        for (const auto& [name, signal] : lockSignals())
            QTest::newRow(name) << signal;
    }

    // The soft keyboard is opened first, so the test can see that the desktop lock hides it, as
    // the Lock command does.
    void theDesktopLocksAnOpenRepository()
    {
        QFETCH(DesktopSignal, signal);
        DesktopLockFixture f;
        CVelmoraDlg& window = f.start();
        window.pressButton(button_id::SoftKeyboard);
        QVERIFY(window.softKeyboard()->isVisible());

        f.send(signal);
        // The same lock as the Lock command: logged, concealed, the companions hidden.
        QVERIFY(window.isLocked());
        QVERIFY(window.isConcealed());
        QCOMPARE(window.tray().iconId(), 138);
        QVERIFY(!window.softKeyboard()->isVisible());
        QCOMPARE(f.lockLines(), 1);

        // A second lock signal while locked changes nothing.
        f.send(signal);
        // The second signal neither adds a log entry nor changes the state.
        QCOMPARE(f.lockLines(), 1);
        QCOMPARE(window.lockController().state(), WindowLockState::Locked);
    }

    void aWindowWaitingUnlockedInTheTrayLocks()
    {
        DesktopLockFixture f;
        // With AskPassphraseTime set, closing sends the window to the tray unlocked and starts its
        // tray lock timer. The desktop lock must lock at once, stop that timer and log exactly one
        // entry.
        f.setOption("AskPassphraseTime", 5);
        CVelmoraDlg& window = f.start();
        window.close();
        QVERIFY(!window.isLocked());
        QVERIFY(window.lockController().trayLockTimer().isActive());

        f.send(lockSignals().front().second);
        QVERIFY(window.isLocked());
        QVERIFY(!window.lockController().trayLockTimer().isActive());
        QCOMPARE(f.lockLines(), 1);
    }

    // Each row is one of the lock signals turned harmless: ActiveChanged or PrepareForSleep with
    // false, or Lock on a session other than the watched one.
    void signalsThatAreNoLockLeaveTheWindowOpen_data()
    {
        QTest::addColumn<DesktopSignal>("signal");
        QTest::newRow("screen saver ends") << DesktopSignal{QStringLiteral("/org/freedesktop/ScreenSaver"), ScreenSaver,
                                                            QStringLiteral("ActiveChanged"), {false}};
        QTest::newRow("GNOME screen saver ends") << DesktopSignal{QStringLiteral("/org/gnome/ScreenSaver"),
                                                                  GnomeScreenSaver, QStringLiteral("ActiveChanged"),
                                                                  {false}};
        QTest::newRow("woken up") << DesktopSignal{LoginPath, LoginManager, QStringLiteral("PrepareForSleep"), {false}};
        QTest::newRow("another session locked") << DesktopSignal{OtherSession, LoginSession, QStringLiteral("Lock"), {}};
    }

    void signalsThatAreNoLockLeaveTheWindowOpen()
    {
        QFETCH(DesktopSignal, signal);
        DesktopLockFixture f;
        CVelmoraDlg& window = f.start();
        f.send(signal);
        QVERIFY(!window.isLocked());
        QVERIFY(window.isVisible());
        QCOMPARE(f.lockLines(), 0);
    }

    void withTheSettingOffTheDesktopLockLeavesTheWindowOpen()
    {
        DesktopLockFixture f;
        // With LockOnDesktopLock set to 0, none of the lock signals may lock. Each signal's name
        // is passed to QVERIFY2 so a failure names the signal.
        f.setOption("LockOnDesktopLock", 0);
        CVelmoraDlg& window = f.start();
        for (const auto& [name, signal] : lockSignals()) {
            f.send(signal);
            QVERIFY2(!window.isLocked(), name);
        }
        QVERIFY(window.isVisible());
        QCOMPARE(f.lockLines(), 0);
    }

    void aWindowLockedByItsButtonStaysAsItIs()
    {
        DesktopLockFixture f;
        CVelmoraDlg& window = f.start();
        window.pressButton(button_id::Lock);  // locks without a log line
        QVERIFY(window.isLocked());
        for (const auto& [name, signal] : lockSignals())
            f.send(signal);
        // A window already locked by the button gains no log entry and stays Locked whatever the
        // desktop sends.
        QCOMPARE(f.lockLines(), 0);
        QCOMPARE(window.lockController().state(), WindowLockState::Locked);
    }

    void aDesktopLockDuringTheStartupLoginChangesNothing()
    {
        DesktopLockFixture f;
        f.setOption("FilePath", f.repository);
        // makeWindow does not run the login. The login dialog runs inside initialise(), so the
        // signals are sent from a singleShot(0) that runs within that dialog's loop. It first
        // waits for the session look-up and a round trip, as start() does.
        CVelmoraDlg& window = f.makeWindow();
        bool sentDuringLogin = false;
        // While the login runs: every lock signal, then the login is answered.
        QTimer::singleShot(0, [&] {
            if (!QTest::qWaitFor([&] { return window.desktopLockListener().isSessionLookupDone(); }))
                qFatal("the login manager was never asked");
            roundTrip(QDBusConnection::sessionBus());
            for (const auto& [name, signal] : lockSignals())
                f.send(signal);
            // The state is recorded before the login is answered, which proves the signals arrived
            // while the startup login was still open.
            sentDuringLogin = window.lockController().state() == WindowLockState::StartupLogin;
            f.answerLogin("secret");
        });
        QVERIFY(window.initialise());
        QVERIFY(sentDuringLogin);
        QVERIFY(!window.isLocked());
        QVERIFY(window.isVisible());
        QCOMPARE(f.lockLines(), 0);
    }

    // Which login sessions the window listens to, after asking the login manager.
    void theSessionIsThisProcesssOrThisUsers_data()
    {
        // `me` is the real uid. mineAndAnothers pairs ThisSession (this user) with OtherSession
        // (uid me + 1); twoOfMine gives this user both sessions, the second with no seat. As the
        // rows with "3" show, XDG_SESSION_ID is matched against each row's first field.
        const uint me = ::getuid();
        const QList<LoginSessionRow> mineAndAnothers{{"2", me, "me", "seat0", QDBusObjectPath(ThisSession)},
                                                     {"3", me + 1, "other", "seat0", QDBusObjectPath(OtherSession)}};
        const QList<LoginSessionRow> twoOfMine{{"2", me, "me", "seat0", QDBusObjectPath(ThisSession)},
                                               {"3", me, "me", "", QDBusObjectPath(OtherSession)}};
        using Sessions = std::optional<QList<LoginSessionRow>>;
        QTest::addColumn<bool>("knowsThisProcess");
        QTest::addColumn<Sessions>("sessions");
        QTest::addColumn<QString>("sessionId");  // XDG_SESSION_ID
        QTest::addColumn<QStringList>("watched");

        // Traced through the rows: a known process watches ThisSession even when XDG_SESSION_ID
        // says "3". An unknown process with "3" takes OtherSession only when that session is this
        // user's. An id that is not listed ("9") watches every session of this user, and no
        // answers watch none.
        QTest::newRow("the session of this process") << true << Sessions(twoOfMine) << "3" << QStringList{ThisSession};
        QTest::newRow("process unknown: this user's sessions only")
            << false << Sessions(mineAndAnothers) << "" << QStringList{ThisSession};
        QTest::newRow("process unknown: the one XDG_SESSION_ID names")
            << false << Sessions(twoOfMine) << "3" << QStringList{OtherSession};
        QTest::newRow("process unknown, XDG_SESSION_ID not listed: every one of this user's")
            << false << Sessions(twoOfMine) << "9" << QStringList{ThisSession, OtherSession};
        QTest::newRow("XDG_SESSION_ID of another user's session is not taken")
            << false << Sessions(mineAndAnothers) << "3" << QStringList{ThisSession};
        QTest::newRow("no answer at all: none") << false << Sessions() << "2" << QStringList{};
    }

    void theSessionIsThisProcesssOrThisUsers()
    {
        QFETCH(bool, knowsThisProcess);
        QFETCH(std::optional<QList<LoginSessionRow>>, sessions);
        QFETCH(QString, sessionId);
        QFETCH(QStringList, watched);
        // The variable is set before the fixture starts the window, which reads it during the
        // look-up. It is cleared right after start() so no later test inherits it.
        if (sessionId.isEmpty())
            qunsetenv("XDG_SESSION_ID");
        else
            qputenv("XDG_SESSION_ID", sessionId.toUtf8());
        DesktopLockFixture f;
        f.loginManager.knowsThisProcess = knowsThisProcess;
        f.loginManager.sessions = sessions;
        CVelmoraDlg& window = f.start();
        qunsetenv("XDG_SESSION_ID");
        QCOMPARE(window.desktopLockListener().watchedSessions(), watched);

        // The suspend is heard whatever the sessions.
        f.send({LoginPath, LoginManager, QStringLiteral("PrepareForSleep"), {true}});
        QVERIFY(window.isLocked());
    }

    void withoutAnyBusTheWindowStartsAndRuns()
    {
        MainWindowFixture f;
        // The connections named "no-such-bus" were never opened, so they are not connected. The
        // look-up must still count as done, with no sessions, and the Lock action must still lock.
        f.desktopBuses = [] {
            return DesktopBuses{QDBusConnection(QStringLiteral("no-such-bus")), QDBusConnection(QStringLiteral("no-such-bus"))};
        };
        const std::string repository = f.makeRepository("Family.kvf", "secret");
        QVERIFY(f.startWith(repository, "secret"));
        QVERIFY(f.window->desktopLockListener().isSessionLookupDone());
        QVERIFY(f.window->desktopLockListener().watchedSessions().isEmpty());
        f.window->ui().action(command_id::Lock)->trigger();
        QVERIFY(f.window->isLocked());
    }
};

// Creates the application and runs each private slot in turn, each with its own fixture.
QTEST_MAIN(DesktopLockTest)
#include "DesktopLockTest.moc"

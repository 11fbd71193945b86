// The desktop session's idle time asked over D-Bus, on the private session bus this test runs on
// (dbus-run-session). The desktop's services are stand-ins that own their names on connections of
// their own and answer from a thread of their own: the program asks without running its event
// loop, so a stand-in served by the test's own loop could never answer.
#include "MainWindowFixture.h"

#include "app/LockController.h"
#include "platform/dbus/SessionIdleTime.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QElapsedTimer>
#include <QTest>
#include <QThread>
#include <QWidget>

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>

using namespace main_window_test;
using namespace std::chrono_literals;
using kestrova::app::InputActivity;
using kestrova::platform::DesktopBuses;
using kestrova::platform::SessionIdleTime;
using Source = kestrova::platform::SessionIdleTime::Source;

namespace {

// Chooses which reply path IdleServiceObject::handleMessage takes; Silent exercises the caller's
// own timeout.
enum class Behaviour {
    Answer,  // replies with the value
    Refuse,  // replies with an error, as a desktop that cannot tell
    Silent,  // never replies
};

// One desktop service answering one idle-time method on one path.
struct IdleService {
    QString service;
    QString path;
    QString interface;
    QString method;
    Behaviour behaviour = Behaviour::Answer;
    QVariant value;
    int expectedCalls = 0;  // after two questions (used by the table only)
};

// Mutter's idle monitor answers GetIdletime on its Core path; the rows pass its value through
// milliseconds64.
IdleService mutter(Behaviour behaviour, QVariant value = {}, int expectedCalls = 0)
{
    return {QStringLiteral("org.gnome.Mutter.IdleMonitor"), QStringLiteral("/org/gnome/Mutter/IdleMonitor/Core"),
            QStringLiteral("org.gnome.Mutter.IdleMonitor"), QStringLiteral("GetIdletime"), behaviour, value,
            expectedCalls};
}

// The screen saver interface is served on a path given per row, so the full path and the short
// /ScreenSaver path can each be tested as separate sources.
IdleService screenSaver(const char* path, Behaviour behaviour, QVariant value = {}, int expectedCalls = 0)
{
    return {QStringLiteral("org.freedesktop.ScreenSaver"), QString::fromLatin1(path),
            QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("GetSessionIdleTime"), behaviour, value,
            expectedCalls};
}

// These fix the D-Bus integer width of the reply: qulonglong is sent as a 64-bit unsigned (t) and
// uint as a 32-bit unsigned (u), the types these rows give each service.
QVariant milliseconds64(qulonglong value) { return QVariant::fromValue(value); }
QVariant milliseconds32(uint value) { return QVariant::fromValue(value); }

// Answers one method on one interface and counts every call it handles; any other message is
// declined by returning false.
class IdleServiceObject : public QDBusVirtualObject {
public:
    explicit IdleServiceObject(IdleService service) : service_(std::move(service)) {}

    int calls() const { return calls_; }

    QString introspect(const QString&) const override { return {}; }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        if (message.interface() != service_.interface || message.member() != service_.method)
            return false;
        // Counted before replying, so Refuse and Silent calls count too; the counter is atomic
        // because handleMessage runs on the service's thread while the test reads calls() from the
        // main thread.
        ++calls_;
        switch (service_.behaviour) {
        case Behaviour::Answer:
            // createReply makes the QVariant the single return value, so its type sets the
            // signature the caller sees; a QString here produces the row whose answer is not a
            // number.
            connection.send(message.createReply(service_.value));
            break;
        case Behaviour::Refuse:
            connection.send(message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.NotSupported"),
                                                     QStringLiteral("cannot tell")));
            break;
        // No reply at all, so the caller can only give up when its own timeout runs out.
        case Behaviour::Silent:
            break;
        }
        return true;
    }

private:
    const IdleService service_;
    std::atomic<int> calls_{0};
};

// A running desktop service: its name taken on a connection of its own, its object served from a
// thread of its own, until destroyed.
class IdleServiceStandIn {
public:
    explicit IdleServiceStandIn(const IdleService& service)
        : service_(service),
          connectionName_(QStringLiteral("idle-stand-in-%1").arg(++count_)),
          object_(std::make_unique<IdleServiceObject>(service))
    {
        // The thread is started and the object moved before anything is registered, so once the
        // name is visible every call is handled on that thread, not on the test's loop, which is
        // idle while the program waits for the answer.
        thread_.start();
        object_->moveToThread(&thread_);
        // Both the name and the object must register; if either fails, the run is aborted.
        if (!bus().registerService(service_.service) || !bus().registerVirtualObject(service_.path, object_.get()))
            qFatal("the stand-in cannot take its name");
    }

    // Releases the object, then the name, then the connection, and only then stops the thread;
    // object_ is destroyed after this body returns, when the thread has already finished.
    ~IdleServiceStandIn()
    {
        bus().unregisterObject(service_.path);
        bus().unregisterService(service_.service);
        QDBusConnection::disconnectFromBus(connectionName_);
        thread_.quit();
        thread_.wait();
    }

    int calls() const { return object_->calls(); }

private:
    // connectToBus with a name already in use returns that connection, so every call reuses the
    // one opened by the constructor.
    QDBusConnection bus() const { return QDBusConnection::connectToBus(QDBusConnection::SessionBus, connectionName_); }

    static inline int count_ = 0;
    IdleService service_;
    QString connectionName_;
    QThread thread_;
    std::unique_ptr<IdleServiceObject> object_;
};

using StandIns = std::vector<std::unique_ptr<IdleServiceStandIn>>;

StandIns start(const QList<IdleService>& services)
{
    StandIns standIns;
    for (const IdleService& service : services)
        standIns.push_back(std::make_unique<IdleServiceStandIn>(service));
    return standIns;
}

}  // namespace

// Lets QTest::addColumn and QFETCH carry these types.
Q_DECLARE_METATYPE(IdleService)
Q_DECLARE_METATYPE(std::optional<Source>)

class SessionIdleTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY2(QDBusConnection::sessionBus().isConnected(), "run on a session bus of its own (dbus-run-session)");
    }

    // Which desktop service answers, asked twice: a service that failed once is not asked again.
    void theFirstSourceThatAnswersCounts_data()
    {
        QTest::addColumn<QList<IdleService>>("services");
        QTest::addColumn<qint64>("idleMilliseconds");  // -1: nothing
        QTest::addColumn<std::optional<Source>>("source");
        const auto none = std::optional<Source>();

        // expectedCalls counts over both questions: an answering source is asked twice, a failing
        // one once, and one behind an answering source never.
        QTest::newRow("Mutter's idle monitor")
            << QList{mutter(Behaviour::Answer, milliseconds64(120000), 2)} << qint64(120000)
            << std::optional(Source::MutterIdleMonitor);
        QTest::newRow("the screen saver")
            << QList{screenSaver("/org/freedesktop/ScreenSaver", Behaviour::Answer, milliseconds32(90000), 2)}
            << qint64(90000) << std::optional(Source::ScreenSaver);
        QTest::newRow("the screen saver on its short path")
            << QList{screenSaver("/ScreenSaver", Behaviour::Answer, milliseconds32(45000), 2)} << qint64(45000)
            << std::optional(Source::ScreenSaverShortPath);
        QTest::newRow("Mutter before the screen saver")
            << QList{mutter(Behaviour::Answer, milliseconds64(7000), 2),
                     screenSaver("/org/freedesktop/ScreenSaver", Behaviour::Answer, milliseconds32(90000), 0)}
            << qint64(7000) << std::optional(Source::MutterIdleMonitor);
        // Mutter refuses once and is skipped on the second question (1 call), while the screen
        // saver answers both questions (2 calls).
        QTest::newRow("Mutter refuses: the screen saver")
            << QList{mutter(Behaviour::Refuse, {}, 1),
                     screenSaver("/org/freedesktop/ScreenSaver", Behaviour::Answer, milliseconds32(90000), 2)}
            << qint64(90000) << std::optional(Source::ScreenSaver);
        QTest::newRow("Mutter never answers: the screen saver")
            << QList{mutter(Behaviour::Silent, {}, 1),
                     screenSaver("/org/freedesktop/ScreenSaver", Behaviour::Answer, milliseconds32(90000), 2)}
            << qint64(90000) << std::optional(Source::ScreenSaver);
        // A string reply is not taken as idle time, and that source is then dropped: one call, and
        // no answer on either question.
        QTest::newRow("an answer that is no number counts for nothing")
            << QList{mutter(Behaviour::Answer, QStringLiteral("120000"), 1)} << qint64(-1) << none;
        QTest::newRow("a screen saver that cannot tell")
            << QList{screenSaver("/org/freedesktop/ScreenSaver", Behaviour::Refuse, {}, 1)} << qint64(-1) << none;
        QTest::newRow("no desktop service") << QList<IdleService>{} << qint64(-1) << none;
    }

    void theFirstSourceThatAnswersCounts()
    {
        QFETCH(QList<IdleService>, services);
        QFETCH(qint64, idleMilliseconds);
        QFETCH(std::optional<Source>, source);
        const StandIns standIns = start(services);
        SessionIdleTime session(QDBusConnection::sessionBus());
        const std::optional<std::chrono::milliseconds> expected =
            idleMilliseconds < 0 ? std::nullopt : std::optional(std::chrono::milliseconds(idleMilliseconds));

        // Timed across both questions; the bound below catches a Silent service being waited on
        // for the bus default.
        QElapsedTimer clock;
        clock.start();
        // Asked twice to show that the chosen source, and the dropping of failing ones, persist
        // within one SessionIdleTime.
        for (int question = 1; question <= 2; ++question) {
            QCOMPARE(session.idleTime(), expected);
            QCOMPARE(session.answeringSource(), source);
        }
        // A silent service holds the question for the short timeout, not for the bus's default of
        // 25 seconds.
        QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
        // Calls are compared by position, which start() keeps in list order.
        for (qsizetype index = 0; index < services.size(); ++index)
            QCOMPARE(standIns[index]->calls(), services[index].expectedCalls);
    }

    // Sources are only found at the first question: a service registered afterwards gets no call,
    // and the idle time stays empty.
    void aServiceMissingAtTheFirstQuestionIsNotAskedLater()
    {
        SessionIdleTime session(QDBusConnection::sessionBus());
        QCOMPARE(session.idleTime(), std::nullopt);
        const StandIns standIns = start({mutter(Behaviour::Answer, milliseconds64(120000))});
        QCOMPARE(session.idleTime(), std::nullopt);
        QCOMPARE(standIns.front()->calls(), 0);
    }

    // The idle time used for the lock: the session's, but never longer than since this program's
    // own last input.
    void theSessionCountsUpToThisProgramsOwnInput_data()
    {
        QTest::addColumn<QList<IdleService>>("services");
        QTest::addColumn<qint64>("ownInputAgoMilliseconds");
        QTest::addColumn<uint>("idleSeconds");

        // The session reports 120500 ms and own input was 300000 ms ago, so the smaller 120500 ms
        // is used, reported as 120 whole seconds with the fraction dropped.
        QTest::newRow("the session's shorter idle time")
            << QList{mutter(Behaviour::Answer, milliseconds64(120500))} << qint64(300000) << 120u;
        // Own input 30000 ms ago is more recent than the session's 120000 ms, so 30 seconds.
        QTest::newRow("this program's more recent input")
            << QList{mutter(Behaviour::Answer, milliseconds64(120000))} << qint64(30000) << 30u;
        // With no service to ask, only own input counts: 300000 ms gives 300 seconds.
        QTest::newRow("without a session service: this program's input")
            << QList<IdleService>{} << qint64(300000) << 300u;
    }

    void theSessionCountsUpToThisProgramsOwnInput()
    {
        QFETCH(QList<IdleService>, services);
        QFETCH(qint64, ownInputAgoMilliseconds);
        QFETCH(uint, idleSeconds);
        const StandIns standIns = start(services);
        InputActivity activity;
        activity.askSessionOn(QDBusConnection::sessionBus());
        // Records own input as having happened the given time ago, as the rows' numbers show.
        activity.touch(std::chrono::milliseconds(ownInputAgoMilliseconds));
        QCOMPARE(activity.idleSeconds(), idleSeconds);
    }

    void aKeyPressedInThisProgramIsActivityWhateverTheSessionSays()
    {
        // The session says 600 s and own input was 300 s ago, giving 300; a key pressed in a
        // widget the activity object was never given still resets it to 0, while the session still
        // reports 600 s.
        const StandIns standIns = start({mutter(Behaviour::Answer, milliseconds64(600000))});
        InputActivity activity;
        activity.askSessionOn(QDBusConnection::sessionBus());
        activity.touch(300s);
        QCOMPARE(activity.idleSeconds(), 300u);

        QWidget widget;
        widget.show();
        QTest::keyClick(&widget, Qt::Key_A);
        QCOMPARE(activity.idleSeconds(), 0u);
    }

    // The window asks the session on its bus: a user busy in other programs keeps it open.
    void theWindowAsksTheSessionBeforeLockingForInactivity()
    {
        // The session reports 20 s idle while the program's own input was 300 s ago, so the
        // smaller session time is used and the inactivity timer does not lock; exactly one call
        // shows the session was asked.
        const StandIns standIns = start({mutter(Behaviour::Answer, milliseconds64(20000))});
        MainWindowFixture f;
        f.desktopBuses = [] { return DesktopBuses{QDBusConnection::sessionBus(), QDBusConnection::sessionBus()}; };
        f.setOption("InactivityTimer", 60);
        QVERIFY(f.startWith(f.makeRepository("Family.kvf", "secret"), "secret"));
        f.window->lockController().inputActivity().touch(300s);

        // The timer slot is called directly, so the test need not wait for the timer to fire.
        f.window->onInactivityTimer();
        QVERIFY(!f.window->isLocked());
        QCOMPARE(standIns.front()->calls(), 1);
    }
};

QTEST_MAIN(SessionIdleTest)
#include "SessionIdleTest.moc"

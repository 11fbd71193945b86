// The lock controller on its own: the window's lock and start-up login states with their
// transitions, what each state means for hiding the repository, and the pauses of the
// inactivity check that modal dialogs take (nested ones included).
#include "app/LockController.h"

#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <vector>

using kestrova::app::LockController;
using kestrova::app::WindowLockEvent;
using kestrova::app::WindowLockState;
using State = WindowLockState;
using Event = WindowLockEvent;

Q_DECLARE_METATYPE(WindowLockState)
Q_DECLARE_METATYPE(WindowLockEvent)

class LockControllerTest : public QObject {
    Q_OBJECT

private slots:
    // Each row is a start state, an event and the state nextState must return; rows whose target
    // equals their start are events the state ignores.
    void transitions_data()
    {
        QTest::addColumn<State>("from");
        QTest::addColumn<Event>("event");
        QTest::addColumn<State>("to");

        QTest::newRow("the start-up login begins") << State::Starting << Event::StartupLoginBegins << State::StartupLogin;
        QTest::newRow("no second start-up login")
            << State::Unlocked << Event::StartupLoginBegins << State::Unlocked;
        QTest::newRow("timer 1 hides a pending login")
            << State::StartupLogin << Event::StartupLoginTimedOut << State::StartupLoginHidden;
        // Once the login has been shown again, the start-up timeout no longer hides it, so timer 1
        // has effect only on a pending login.
        QTest::newRow("timer 1 hides a login shown again no more")
            << State::StartupLoginShownAgain << Event::StartupLoginTimedOut << State::StartupLoginShownAgain;
        QTest::newRow("the hidden login comes back")
            << State::StartupLoginHidden << Event::StartupLoginShownAgain << State::StartupLoginShownAgain;
        QTest::newRow("the pending login brought back by the desktop")
            << State::StartupLogin << Event::StartupLoginShownAgain << State::StartupLoginShownAgain;
        // Being shown again counts only for start-up login states: a Locked window stays Locked
        // until an Unlocked event.
        QTest::newRow("an unlock dialog brought back stays locked")
            << State::Locked << Event::StartupLoginShownAgain << State::Locked;
        QTest::newRow("the login succeeds") << State::StartupLoginShownAgain << Event::Unlocked << State::Unlocked;
        QTest::newRow("an empty repository starts unlocked") << State::Starting << Event::Unlocked << State::Unlocked;
        QTest::newRow("the unlock succeeds") << State::Locked << Event::Unlocked << State::Unlocked;
        QTest::newRow("the unlock succeeds with one queued") << State::UnlockQueued << Event::Unlocked << State::Unlocked;
        QTest::newRow("locking") << State::Unlocked << Event::Locked << State::Locked;
        // A lock arriving while an unlock is queued keeps the queue, so the queued unlock still
        // runs when it comes due.
        QTest::newRow("locking again keeps a queued unlock")
            << State::UnlockQueued << Event::Locked << State::UnlockQueued;
        QTest::newRow("an unlock is queued") << State::Locked << Event::UnlockRequested << State::UnlockQueued;
        QTest::newRow("only one unlock is queued")
            << State::UnlockQueued << Event::UnlockRequested << State::UnlockQueued;
        QTest::newRow("nothing to unlock when unlocked")
            << State::Unlocked << Event::UnlockRequested << State::Unlocked;
        // A hidden start-up login is not a lock, so an unlock request there queues nothing and the
        // state holds.
        QTest::newRow("a hidden start-up login is no lock")
            << State::StartupLoginHidden << Event::UnlockRequested << State::StartupLoginHidden;
        QTest::newRow("the queued unlock is due") << State::UnlockQueued << Event::QueuedUnlockDue << State::Locked;
        // If an unlock finished before its queued turn came, the due event finds Unlocked and
        // leaves it, not relocking.
        QTest::newRow("a queued unlock outrun by the unlock")
            << State::Unlocked << Event::QueuedUnlockDue << State::Unlocked;
    }
    // nextState is static and called without an instance, so these rows test the transition rules
    // apart from timers, signals or configuration.
    void transitions()
    {
        QFETCH(State, from);
        QFETCH(Event, event);
        QFETCH(State, to);
        QCOMPARE(LockController::nextState(from, event), to);
    }

    void concealedAndLockedFollowTheWindowsLife()
    {
        // Minutes in the tray before locking: a window not concealed stays unlocked there.
        LockController lock;
        lock.configure(5, 0);
        // After each run, the state and two flags are expected; the pending, hidden and tray
        // predicates are derived from them below rather than listed per step.
        struct Step {
            const char* what;
            std::function<void()> run;
            State state;
            bool concealed;
            bool locked;
        };
        // The steps share one controller and run in order, each starting from where the last left
        // it. The start-up login states conceal the repository yet report not locked; only Locked
        // and UnlockQueued report locked. queueUnlock returns true only when it actually queues.
        const std::vector<Step> steps{
            {"set up", [] {}, State::Starting, false, false},
            {"start-up login", [&] { lock.beginStartupLogin(); }, State::StartupLogin, true, false},
            {"hidden by timer 1", [&] { lock.hideStartupLogin(); }, State::StartupLoginHidden, true, false},
            {"shown again", [&] { lock.showStartupLoginAgain(); }, State::StartupLoginShownAgain, true, false},
            {"logged in", [&] { lock.unlock(); }, State::Unlocked, false, false},
            {"locked", [&] { lock.lock(); }, State::Locked, true, true},
            {"unlock queued", [&] { QVERIFY(lock.queueUnlock()); }, State::UnlockQueued, true, true},
            {"no second unlock queued", [&] { QVERIFY(!lock.queueUnlock()); }, State::UnlockQueued, true, true},
            {"queued unlock due", [&] { lock.takeQueuedUnlock(); }, State::Locked, true, true},
            {"unlocked", [&] { lock.unlock(); }, State::Unlocked, false, false},
        };
        for (const Step& step : steps) {
            step.run();
            QVERIFY2(lock.state() == step.state, step.what);
            QVERIFY2(lock.isConcealed() == step.concealed, step.what);
            QVERIFY2(lock.isLocked() == step.locked, step.what);
            // Pending and hidden are each true for exactly one state, so every other step must
            // report both false.
            QVERIFY2(lock.isStartupLoginPending() == (step.state == State::StartupLogin), step.what);
            QVERIFY2(lock.isStartupLoginHidden() == (step.state == State::StartupLoginHidden), step.what);
            // Concealed steps must report false here and unconcealed ones true.
            QVERIFY2(lock.staysUnlockedInTray() == !step.concealed, step.what);
        }
    }

    // The pauses are scope objects: the check stays paused while any one of them lives, and
    // polling resumes only when the last one is destroyed.
    void nestedPausesRestartTheCheckOnlyWhenTheLastEnds()
    {
        LockController lock;
        // The controller's own timer is taken by reference so that every pause and resume can be
        // seen on it directly.
        QTimer& timer3 = lock.inactivityTimer();
        lock.startInactivityPolling();
        QVERIFY(timer3.isActive());
        {
            const auto outer = lock.pauseInactivityCheck();
            QVERIFY(!timer3.isActive());
            {
                const auto inner = lock.pauseInactivityCheck();
                QVERIFY(!timer3.isActive());
            }
            // A dialog opened from a dialog has closed; the first one is still open.
            QVERIFY(!timer3.isActive());
            QVERIFY(lock.isInactivityCheckPaused());
            // Starting the polling while a pause is held does not start the timer; the pause wins
            // until it ends.
            lock.startInactivityPolling();
            QVERIFY(!timer3.isActive());
        }
        QVERIFY(!lock.isInactivityCheckPaused());
        QVERIFY(timer3.isActive());
        // Ending the last pause restarts the timer at the controller's poll period, not merely
        // resuming it.
        QCOMPARE(timer3.interval(), LockController::InactivityPollMilliseconds);

        // A pause also starts a check that was not running when it began.
        timer3.stop();
        { const auto pause = lock.pauseInactivityCheck(); }
        // The pause was created and destroyed at once, and its end alone started the stopped
        // timer.
        QVERIFY(timer3.isActive());
    }

    // Idle time of 600 seconds is well past the configured 60, so any tick outside a pause must
    // detect inactivity.
    void noInactivityIsDetectedDuringAPause()
    {
        LockController lock;
        lock.configure(5, 60);
        lock.setIdleSeconds([] { return std::uint32_t(600); });
        // Unlocking first gives the controller a window that is not concealed, which the detection
        // needs.
        lock.unlock();
        QSignalSpy detected(&lock, &LockController::inactivityDetected);
        {
            const auto pause = lock.pauseInactivityCheck();
            // The tick is called by hand; during the pause it emits nothing and leaves the timer
            // stopped.
            lock.onInactivityTimer();
            QCOMPARE(detected.count(), 0);
            QVERIFY(!lock.inactivityTimer().isActive());
        }
        // The same tick after the pause emits once, and the timer is running again because the
        // pause's end restarted it.
        lock.onInactivityTimer();
        QCOMPARE(detected.count(), 1);
        QVERIFY(lock.inactivityTimer().isActive());
    }
};

QTEST_MAIN(LockControllerTest)
#include "LockControllerTest.moc"

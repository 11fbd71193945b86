#pragma once

#include <QObject>
#include <QTimer>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

class QDBusConnection;

namespace kestrova::platform {
class SessionIdleTime;
}

namespace kestrova::app {

// Tells the seconds since the user last pressed a key or used the mouse: anywhere on the X display
// when it offers the screen-saver extension; else anywhere in the desktop session when it tells
// over the session bus (Wayland), though never longer than since the last input in this program;
// else in this program alone (an application-wide event filter remembers the last input).
class InputActivity : public QObject {
    Q_OBJECT

public:
    explicit InputActivity(QObject* parent = nullptr);
    ~InputActivity() override;

    // Asks the desktop session on `sessionBus` where the X display cannot tell.
    void askSessionOn(const QDBusConnection& sessionBus);

    std::uint32_t idleSeconds();
    // As if the user had touched the program `ago` (by default just now).
    void touch(std::chrono::milliseconds ago = std::chrono::milliseconds(0))
    {
        lastInput_ = std::chrono::steady_clock::now() - ago;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::chrono::milliseconds sinceOwnInput() const;

    std::chrono::steady_clock::time_point lastInput_;
    std::unique_ptr<platform::SessionIdleTime> session_;
};

// Where the main window stands with its start-up login and its lock. Only these combinations occur;
// whether the repository must stay hidden follows from the state alone.
enum class WindowLockState {
    // Being set up: no login has run yet.
    Starting,
    // The first-access login runs; timer 1 hides it when the user leaves it untouched.
    StartupLogin,
    // Timer 1 hid the untouched login, which stays open; the program waits in the tray.
    StartupLoginHidden,
    // The start-up login came back on screen; timer 1 no longer hides it.
    StartupLoginShownAgain,
    // The repository is open: on screen, or in the tray until timer 2 locks it.
    Unlocked,
    // Nothing of the repository is shown until the passphrase is entered again.
    Locked,
    // Locked, with the unlock queued for a window the desktop brought back.
    UnlockQueued,
};

// What moves the window from one state to another.
enum class WindowLockEvent {
    StartupLoginBegins,
    StartupLoginTimedOut,
    StartupLoginShownAgain,
    Unlocked,
    Locked,
    UnlockRequested,
    QueuedUnlockDue,
};

class LockController;

// Keeps the inactivity check (timer 3) stopped while it lives, for a modal dialog: the check
// starts again, with a full period, when the last pause ends.
class [[nodiscard]] InactivityPause {
public:
    explicit InactivityPause(LockController& controller);
    ~InactivityPause();
    InactivityPause(const InactivityPause&) = delete;
    InactivityPause& operator=(const InactivityPause&) = delete;

private:
    LockController& controller_;
};

// The lock state of the main window and the two timers that drive it: timer 2 locks a window left
// unlocked in the tray after AskPassphraseTime minutes, timer 3 polls every 10 seconds for user
// inactivity. The controller decides; the window carries out the lock (tray icon, balloons,
// clipboard, companion windows) when it signals.
class LockController : public QObject {
    Q_OBJECT

public:
    static constexpr int InactivityPollMilliseconds = 10000;
    // The "Never" value of AskPassphraseTime.
    static constexpr std::int32_t NeverMinutes = 999999999;

    explicit LockController(QObject* parent = nullptr);

    // The settings the state machine follows: minutes in the tray before locking (0: at once)
    // and seconds without input before locking (0 or less: never).
    void configure(std::int32_t askPassphraseMinutes, std::int32_t inactivitySeconds);

    // The idle time source; by default the user's last keyboard or mouse input (InputActivity).
    void setIdleSeconds(std::function<std::uint32_t()> idleSeconds) { idleSeconds_ = std::move(idleSeconds); }
    InputActivity& inputActivity() { return activity_; }

    WindowLockState state() const { return state_; }
    // The state that `event` leads to from `state`; an event that means nothing in a state
    // leaves it as it is.
    static WindowLockState nextState(WindowLockState state, WindowLockEvent event);

    // The transitions, named for the window's use.
    void beginStartupLogin() { apply(WindowLockEvent::StartupLoginBegins); }
    void hideStartupLogin() { apply(WindowLockEvent::StartupLoginTimedOut); }
    void showStartupLoginAgain() { apply(WindowLockEvent::StartupLoginShownAgain); }
    void unlock() { apply(WindowLockEvent::Unlocked); }
    void lock() { apply(WindowLockEvent::Locked); }
    // True when the unlock is now queued: the window is locked and none was queued before.
    bool queueUnlock();
    void takeQueuedUnlock() { apply(WindowLockEvent::QueuedUnlockDue); }

    bool isLocked() const { return state_ == WindowLockState::Locked || state_ == WindowLockState::UnlockQueued; }
    // Whether the repository must stay hidden (during the start-up login and while locked); the
    // form filler answers as locked meanwhile.
    bool isConcealed() const { return state_ != WindowLockState::Starting && state_ != WindowLockState::Unlocked; }
    // The start-up login is on screen and timer 1 may still hide it.
    bool isStartupLoginPending() const { return state_ == WindowLockState::StartupLogin; }
    bool isStartupLoginHidden() const { return state_ == WindowLockState::StartupLoginHidden; }

    // A window going to the tray stays unlocked there (timer 2 then locks it later) unless it
    // must lock at once (AskPassphraseTime 0) or is already concealed.
    bool staysUnlockedInTray() const { return askPassphraseMinutes_ != 0 && !isConcealed(); }

    // The period of timer 2: minutes × 60 000 in 32-bit unsigned arithmetic (as the setting has
    // always been read), limited to the longest period a timer accepts.
    static int trayLockMilliseconds(std::int32_t minutes);

    QTimer& trayLockTimer() { return trayLockTimer_; }
    QTimer& inactivityTimer() { return inactivityTimer_; }
    void startTrayLockTimer();
    void stopTrayLockTimer() { trayLockTimer_.stop(); }
    // Starts the inactivity check, unless a pause holds it.
    void startInactivityPolling();
    // Stops the inactivity check until the returned pause ends. Pauses nest: the check starts
    // again only when the outermost one ends.
    InactivityPause pauseInactivityCheck() { return InactivityPause(*this); }
    bool isInactivityCheckPaused() const { return pauses_ > 0; }

    // Timer 2: the window left unlocked in the tray locks now.
    void onTrayLockTimer();
    // Timer 3: checks the idle time, then polls again in 10 seconds (nothing while paused).
    void onInactivityTimer();

signals:
    // Timer 2 fired: lock the window that waits in the tray.
    void trayLockDue();
    // The user has been idle for InactivityTimer seconds while the repository was shown.
    void inactivityDetected();

private:
    friend class InactivityPause;
    void apply(WindowLockEvent event) { state_ = nextState(state_, event); }
    void beginPause();
    void endPause();

    InputActivity activity_;
    std::function<std::uint32_t()> idleSeconds_;
    QTimer trayLockTimer_;
    QTimer inactivityTimer_;
    std::int32_t askPassphraseMinutes_ = 0;
    std::int32_t inactivitySeconds_ = 0;
    WindowLockState state_ = WindowLockState::Starting;
    int pauses_ = 0;
};

}  // namespace kestrova::app

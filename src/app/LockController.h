#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <cstdint>
#include <functional>

namespace kestrova::app {

// Tells the seconds since the user last pressed a key or used the mouse: anywhere on the X display
// when it offers the screen-saver extension, else in this program (an application-wide event
// filter remembers the last input).
class InputActivity : public QObject {
    Q_OBJECT

public:
    explicit InputActivity(QObject* parent = nullptr);
    ~InputActivity() override;

    std::uint32_t idleSeconds() const;
    // As if the user had just touched the program.
    void touch() { lastInput_.restart(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QElapsedTimer lastInput_;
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

    // The idle time source; by default the program's own last keyboard or mouse input.
    void setIdleSeconds(std::function<std::uint32_t()> idleSeconds) { idleSeconds_ = std::move(idleSeconds); }

    bool isLocked() const { return locked_; }
    bool isConcealed() const { return concealed_; }
    void setLocked(bool locked) { locked_ = locked; }
    void setConcealed(bool concealed) { concealed_ = concealed; }

    // A window going to the tray stays unlocked there (timer 2 then locks it later) unless it
    // must lock at once (AskPassphraseTime 0) or is already concealed.
    bool staysUnlockedInTray() const { return askPassphraseMinutes_ != 0 && !concealed_; }

    // The period of timer 2: minutes × 60 000 in 32-bit unsigned arithmetic (as the setting has
    // always been read), limited to the longest period a timer accepts.
    static int trayLockMilliseconds(std::int32_t minutes);

    QTimer& trayLockTimer() { return trayLockTimer_; }
    QTimer& inactivityTimer() { return inactivityTimer_; }
    void startTrayLockTimer();
    void stopTrayLockTimer() { trayLockTimer_.stop(); }
    void startInactivityPolling() { inactivityTimer_.start(InactivityPollMilliseconds); }
    void stopInactivityPolling() { inactivityTimer_.stop(); }

    // Timer 2: the window left unlocked in the tray locks now.
    void onTrayLockTimer();
    // Timer 3: checks the idle time, then polls again in 10 seconds.
    void onInactivityTimer();

signals:
    // Timer 2 fired: lock the window that waits in the tray.
    void trayLockDue();
    // The user has been idle for InactivityTimer seconds while the repository was shown.
    void inactivityDetected();

private:
    InputActivity activity_;
    std::function<std::uint32_t()> idleSeconds_;
    QTimer trayLockTimer_;
    QTimer inactivityTimer_;
    std::int32_t askPassphraseMinutes_ = 0;
    std::int32_t inactivitySeconds_ = 0;
    bool locked_ = false;
    bool concealed_ = false;
};

}  // namespace kestrova::app

/*
 * Tracks how long the user has been idle and drives the main window's lock state and its two
 * timers. InputActivity tracks the last input with an application-wide event filter and can also
 * ask the X display or the desktop session for their idle time. LockController reads that idle
 * time through a replaceable function and updates its state only through the pure transition
 * function nextState. The tray-lock and inactivity timers are both single-shot, so the code
 * restarts each one itself. InactivityPause objects hold a nesting count that keeps the inactivity
 * poll stopped until the last of them is destroyed.
 */
#include "app/LockController.h"

#include "platform/IdleTime.h"
#include "platform/dbus/SessionIdleTime.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>

#include <algorithm>
#include <limits>

namespace kestrova::app {

// lastInput_ starts at construction, so a program that has just started counts as just used. The
// filter goes on the application object so it sees events sent to any of its objects; if no
// application exists yet, only touch() moves lastInput_.
InputActivity::InputActivity(QObject* parent) : QObject(parent), lastInput_(std::chrono::steady_clock::now())
{
    if (QCoreApplication* application = QCoreApplication::instance())
        application->installEventFilter(this);
}

InputActivity::~InputActivity()
{
    if (QCoreApplication* application = QCoreApplication::instance())
        application->removeEventFilter(this);
}

// Replaces any session source set before; until this is called, only the X display and this
// program's own input are consulted.
void InputActivity::askSessionOn(const QDBusConnection& sessionBus)
{
    session_ = std::make_unique<platform::SessionIdleTime>(sessionBus);
}

std::chrono::milliseconds InputActivity::sinceOwnInput() const
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - lastInput_);
}

// The X display's answer wins outright when it gives one; otherwise the smaller of own-input and
// session idle time is used.
std::uint32_t InputActivity::idleSeconds()
{
    // The X display counts input to every program.
    if (auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr) {
        if (const auto idle = platform::x11IdleSeconds(x11->display()))
            return *idle;
    }
    std::chrono::milliseconds idle = sinceOwnInput();
    // So does the desktop session; input into this program is activity whatever the session says.
    if (session_) {
        if (const auto sessionIdle = session_->idleTime())
            idle = std::min(idle, *sessionIdle);
    }
    // The cast truncates toward zero: 9 900 ms idle gives 9 seconds. The clamp keeps the result
    // inside the uint32 range.
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(idle).count();
    return static_cast<std::uint32_t>(std::clamp<std::int64_t>(seconds, 0, std::numeric_limits<std::uint32_t>::max()));
}

// Input events only refresh lastInput_; the base filter's result is returned, so no event is ever
// swallowed.
bool InputActivity::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
        touch();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

LockController::LockController(QObject* parent) : QObject(parent)
{
    // The default source reads activity_; setIdleSeconds can replace it, for example with a fixed
    // value.
    idleSeconds_ = [this] { return activity_.idleSeconds(); };
    trayLockTimer_.setSingleShot(true);
    // Single-shot, so the next poll is scheduled only by onInactivityTimer or
    // startInactivityPolling, both of which check for a pause first.
    inactivityTimer_.setSingleShot(true);
    inactivityTimer_.setInterval(InactivityPollMilliseconds);
    connect(&trayLockTimer_, &QTimer::timeout, this, &LockController::onTrayLockTimer);
    connect(&inactivityTimer_, &QTimer::timeout, this, &LockController::onInactivityTimer);
}

void LockController::configure(std::int32_t askPassphraseMinutes, std::int32_t inactivitySeconds)
{
    askPassphraseMinutes_ = askPassphraseMinutes;
    inactivitySeconds_ = inactivitySeconds;
}

// Example: 5 minutes gives 300 000 ms. 40 000 minutes gives 2 400 000 000, which still fits in 32
// bits but exceeds INT_MAX, so 2 147 483 647 is returned.
int LockController::trayLockMilliseconds(std::int32_t minutes)
{
    const std::uint32_t product = static_cast<std::uint32_t>(minutes) * 60000u;
    constexpr std::uint32_t longest = static_cast<std::uint32_t>(std::numeric_limits<int>::max());
    return static_cast<int>(product > longest ? longest : product);
}

void LockController::startTrayLockTimer()
{
    trayLockTimer_.start(trayLockMilliseconds(askPassphraseMinutes_));
}

void LockController::onTrayLockTimer()
{
    trayLockTimer_.stop();
    emit trayLockDue();
}

void LockController::onInactivityTimer()
{
    inactivityTimer_.stop();
    // A pause that ends starts the check again.
    if (isInactivityCheckPaused())
        return;
    // inactivitySeconds_ is tested as positive before the cast. With 300 seconds set and 301 idle,
    // the signal fires and polling continues; once the state is concealed, nothing more is
    // emitted.
    if (!isConcealed() && inactivitySeconds_ > 0 && idleSeconds_() >= static_cast<std::uint32_t>(inactivitySeconds_))
        emit inactivityDetected();
    startInactivityPolling();
}

void LockController::startInactivityPolling()
{
    if (!isInactivityCheckPaused())
        inactivityTimer_.start(InactivityPollMilliseconds);
}

void LockController::beginPause()
{
    // Only the first of nested pauses stops the timer; inner ones just raise the count.
    if (pauses_++ == 0)
        inactivityTimer_.stop();
}

void LockController::endPause()
{
    // Only the end of the outermost pause restarts the poll, with a full 10-second period, whether
    // or not polling ran before the pause.
    if (--pauses_ == 0)
        inactivityTimer_.start(InactivityPollMilliseconds);
}

WindowLockState LockController::nextState(WindowLockState state, WindowLockEvent event)
{
    using State = WindowLockState;
    // Unlocked is reached from any state. Locked is reached from any state except UnlockQueued. An
    // unlock can be queued only from Locked, and a queued unlock leads back to Locked.
    switch (event) {
    case WindowLockEvent::StartupLoginBegins: return state == State::Starting ? State::StartupLogin : state;
    case WindowLockEvent::StartupLoginTimedOut:
        return state == State::StartupLogin ? State::StartupLoginHidden : state;
    case WindowLockEvent::StartupLoginShownAgain:
        return state == State::StartupLogin || state == State::StartupLoginHidden ? State::StartupLoginShownAgain
                                                                                   : state;
    case WindowLockEvent::Unlocked: return State::Unlocked;
    // A queued unlock stays queued: the window is locked either way.
    case WindowLockEvent::Locked: return state == State::UnlockQueued ? state : State::Locked;
    case WindowLockEvent::UnlockRequested: return state == State::Locked ? State::UnlockQueued : state;
    case WindowLockEvent::QueuedUnlockDue: return state == State::UnlockQueued ? State::Locked : state;
    }
    return state;
}

bool LockController::queueUnlock()
{
    // From UnlockQueued this returns false, so a second request never queues another unlock.
    if (state_ != WindowLockState::Locked)
        return false;
    apply(WindowLockEvent::UnlockRequested);
    return true;
}

InactivityPause::InactivityPause(LockController& controller) : controller_(controller)
{
    controller_.beginPause();
}

InactivityPause::~InactivityPause()
{
    controller_.endPause();
}

}  // namespace kestrova::app

#pragma once

#include <QDBusConnection>

#include <array>
#include <chrono>
#include <cstddef>
#include <optional>

namespace kestrova::platform {

// How long the user has left the whole desktop session untouched, as the session itself counts it
// (input to every program), asked over the session bus: for sessions where no X display tells it
// (Wayland). Asked in this order, the first answer counting:
// - org.gnome.Mutter.IdleMonitor, /org/gnome/Mutter/IdleMonitor/Core, GetIdletime: milliseconds (t);
// - org.freedesktop.ScreenSaver, /org/freedesktop/ScreenSaver then /ScreenSaver, GetSessionIdleTime:
//   taken as milliseconds (u). The interface's description names the value seconds, but the
//   desktops that answer it (KDE's screen locker above all) give milliseconds.
// Each call waits at most a short time, so a periodic check never hangs on a desktop that does not
// answer. A source that fails once (not on the bus, refuses the call, answers something else or
// not in time) is not asked again; no service is started to answer.
class SessionIdleTime {
public:
    static constexpr int DefaultTimeoutMilliseconds = 200;

    // The places asked, in the order asked.
    enum class Source : std::size_t { MutterIdleMonitor, ScreenSaver, ScreenSaverShortPath, Count };

    explicit SessionIdleTime(QDBusConnection sessionBus, int timeoutMilliseconds = DefaultTimeoutMilliseconds);

    // The session's idle time; nothing without a bus or without any source that answers.
    std::optional<std::chrono::milliseconds> idleTime();

    // The source that gave the last answer; nothing before the first one, or once none is left.
    std::optional<Source> answeringSource() const { return answering_; }

private:
    std::optional<std::chrono::milliseconds> ask(Source source) const;

    QDBusConnection bus_;
    int timeoutMilliseconds_;
    std::array<bool, static_cast<std::size_t>(Source::Count)> givenUp_{};
    std::optional<Source> answering_;
};

}  // namespace kestrova::platform

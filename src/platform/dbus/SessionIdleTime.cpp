/*
 * Reads the desktop session's idle time by calling, in a fixed order, the D-Bus methods in a small
 * table over the session bus. idleTime walks the sources, skips those marked in givenUp_, and
 * stops at the first one that ask() turns into milliseconds. Each failure marks that source for
 * good. answering_ records which source answered the latest call.
 */
#include "platform/dbus/SessionIdleTime.h"

#include <QDBusMessage>
#include <QMetaType>
#include <QVariant>

#include <algorithm>
#include <limits>

namespace kestrova::platform {
namespace {

struct IdleQuery {
    const char* service;
    const char* path;
    const char* interface;
    const char* method;
};

// In the order of SessionIdleTime::Source.
constexpr IdleQuery Queries[] = {
    {"org.gnome.Mutter.IdleMonitor", "/org/gnome/Mutter/IdleMonitor/Core", "org.gnome.Mutter.IdleMonitor",
     "GetIdletime"},
    {"org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver", "org.freedesktop.ScreenSaver",
     "GetSessionIdleTime"},
    {"org.freedesktop.ScreenSaver", "/ScreenSaver", "org.freedesktop.ScreenSaver", "GetSessionIdleTime"},
};
// Keeps the table and the Source enum the same length, since ask indexes Queries by the enum's
// value.
static_assert(std::size(Queries) == static_cast<std::size_t>(SessionIdleTime::Source::Count));

}  // namespace

SessionIdleTime::SessionIdleTime(QDBusConnection sessionBus, int timeoutMilliseconds)
    : bus_(std::move(sessionBus)), timeoutMilliseconds_(timeoutMilliseconds)
{
}

std::optional<std::chrono::milliseconds> SessionIdleTime::idleTime()
{
    // Cleared first, so a call that ends without an answer leaves answeringSource empty rather
    // than naming an earlier source.
    answering_.reset();
    if (!bus_.isConnected())
        return std::nullopt;
    for (std::size_t index = 0; index < givenUp_.size(); ++index) {
        if (givenUp_[index])
            continue;
        const auto source = static_cast<Source>(index);
        if (const auto idle = ask(source)) {
            answering_ = source;
            return idle;
        }
        // A source that fails once is not retried for the life of this object. Once all three are
        // given up, each later call returns nothing without any bus traffic.
        givenUp_[index] = true;
    }
    return std::nullopt;
}

std::optional<std::chrono::milliseconds> SessionIdleTime::ask(Source source) const
{
    const IdleQuery& query = Queries[static_cast<std::size_t>(source)];
    QDBusMessage call = QDBusMessage::createMethodCall(QString::fromLatin1(query.service), QString::fromLatin1(query.path),
                                                       QString::fromLatin1(query.interface),
                                                       QString::fromLatin1(query.method));
    // The idle time of a desktop that runs, not of one started for the question.
    call.setAutoStartService(false);
    // Blocks without running the event loop: nothing else happens while the session answers.
    const QDBusMessage reply = bus_.call(call, QDBus::Block, timeoutMilliseconds_);
    // Error replies and timeouts come back as messages of another type, so both end up here.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 1)
        return std::nullopt;
    const QVariant value = reply.arguments().front();
    const int type = value.metaType().id();
    // Only these two unsigned types count. Any other reply, for instance a signed or
    // floating-point value, gives up the source.
    if (type != QMetaType::ULongLong && type != QMetaType::UInt)
        return std::nullopt;
    // The value is clamped because rep is signed, and a larger unsigned value would not fit it;
    // for example, 2^64-1 becomes rep's maximum.
    constexpr qulonglong longest = std::numeric_limits<std::chrono::milliseconds::rep>::max();
    return std::chrono::milliseconds(std::min(value.toULongLong(), longest));
}

}  // namespace kestrova::platform

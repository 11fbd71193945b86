/*
 * Turns desktop signals from two D-Bus connections into one desktopLocked signal carrying a
 * reason. The constructor subscribes at once to the screen-saver ActiveChanged signal on the
 * session bus and to PrepareForSleep on the system bus. It then starts an asynchronous look-up of
 * the login session: GetSessionByPID first, ListSessions as the fallback, and watchSessions
 * subscribes to Lock on whatever paths result. sessionLookupDone_ becomes true when that chain
 * ends, or at once when there is no system bus. The LoginSessionRow streaming operators let QtDBus
 * decode the array of (susso) structures that ListSessions returns.
 */
#include "platform/dbus/DesktopLockListener.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

#include <unistd.h>

namespace kestrova::platform {
namespace {

// The screen-saver interfaces whose ActiveChanged is heard; each desktop sends it on a path of its
// own, so any path will do.
constexpr const char* ScreenSaverInterfaces[] = {"org.freedesktop.ScreenSaver", "org.gnome.ScreenSaver"};

QDBusMessage loginManagerCall(const char* method)
{
    return QDBusMessage::createMethodCall(QString::fromLatin1(DesktopLockListener::LoginService),
                                          QString::fromLatin1(DesktopLockListener::LoginPath),
                                          QString::fromLatin1(DesktopLockListener::LoginManagerInterface),
                                          QString::fromLatin1(method));
}

// The sessions of `rows` that belong to `uid`; only the one named `preferredId` when it is among them.
QStringList sessionPathsOf(const QList<LoginSessionRow>& rows, uint uid, const QString& preferredId)
{
    QStringList paths;
    // Rows are taken in the order the login manager returns them. A preferred match ends the scan
    // at once and discards the user's earlier rows. For example, rows c1 and c2, both with uid
    // 1000, give only c2's path when preferredId is c2, and both paths when preferredId is c9.
    for (const LoginSessionRow& row : rows) {
        if (row.uid != uid)
            continue;
        if (!preferredId.isEmpty() && row.id == preferredId)
            return {row.path.path()};
        paths << row.path.path();
    }
    return paths;
}

}  // namespace

DesktopBuses DesktopBuses::ofThisProcess()
{
    return {QDBusConnection::sessionBus(), QDBusConnection::systemBus()};
}

QDBusArgument& operator<<(QDBusArgument& argument, const LoginSessionRow& row)
{
    argument.beginStructure();
    // The field order must match the (susso) signature, and operator>> reads the fields back in
    // the same order.
    argument << row.id << row.uid << row.user << row.seat << row.path;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, LoginSessionRow& row)
{
    argument.beginStructure();
    argument >> row.id >> row.uid >> row.user >> row.seat >> row.path;
    argument.endStructure();
    return argument;
}

DesktopLockListener::DesktopLockListener(DesktopBuses buses, QObject* parent)
    : QObject(parent), buses_(std::move(buses))
{
    // Both the row and its list are registered so that QDBusPendingReply<QList<LoginSessionRow>>
    // can demarshal the ListSessions answer.
    qDBusRegisterMetaType<LoginSessionRow>();
    qDBusRegisterMetaType<QList<LoginSessionRow>>();

    if (buses_.session.isConnected()) {
        for (const char* interface : ScreenSaverInterfaces)
            buses_.session.connect(QString(), QString(), QString::fromLatin1(interface),
                                   QStringLiteral("ActiveChanged"), this, SLOT(onScreenSaverActiveChanged(bool)));
    }
    if (!buses_.system.isConnected()) {
        // Without a system bus no session can be asked for, so the look-up counts as finished with
        // nothing watched.
        sessionLookupDone_ = true;
        return;
    }
    buses_.system.connect(QString::fromLatin1(LoginService), QString::fromLatin1(LoginPath),
                          QString::fromLatin1(LoginManagerInterface), QStringLiteral("PrepareForSleep"), this,
                          SLOT(onPrepareForSleep(bool)));
    // The PrepareForSleep subscription is already in place before this asynchronous call, so a
    // suspend is heard even while the session is still being looked up.
    askSessionOfThisProcess();
}

void DesktopLockListener::onScreenSaverActiveChanged(bool active)
{
    if (active)
        emit desktopLocked(DesktopLockReason::ScreenSaver);
}

void DesktopLockListener::onPrepareForSleep(bool starting)
{
    // The same signal with false tells of the wake-up.
    if (starting)
        emit desktopLocked(DesktopLockReason::Suspend);
}

void DesktopLockListener::onSessionLock()
{
    emit desktopLocked(DesktopLockReason::SessionLock);
}

void DesktopLockListener::askSessionOfThisProcess()
{
    QDBusMessage call = loginManagerCall("GetSessionByPID");
    // The PID is sent as a D-Bus uint32, the argument type GetSessionByPID takes.
    call << static_cast<uint>(QCoreApplication::applicationPid());
    // The watcher is parented to this listener, so it is destroyed along with the listener if no
    // answer comes; when an answer does come, deleteLater frees it.
    auto* watcher = new QDBusPendingCallWatcher(buses_.system.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* answer) {
        answer->deleteLater();
        const QDBusPendingReply<QDBusObjectPath> reply = *answer;
        // A process outside any session (started by a service manager, say) has none.
        if (reply.isError() || reply.value().path().isEmpty()) {
            askSessionsOfThisUser();
            return;
        }
        watchSessions({reply.value().path()});
    });
}

void DesktopLockListener::askSessionsOfThisUser()
{
    auto* watcher = new QDBusPendingCallWatcher(buses_.system.asyncCall(loginManagerCall("ListSessions")), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, &DesktopLockListener::onSessionsOfThisUser);
}

void DesktopLockListener::onSessionsOfThisUser(QDBusPendingCallWatcher* answer)
{
    answer->deleteLater();
    const QDBusPendingReply<QList<LoginSessionRow>> reply = *answer;
    // When the fallback also fails, the look-up still ends, through an empty list, so
    // isSessionLookupDone becomes true with no session watched.
    if (reply.isError()) {
        watchSessions({});
        return;
    }
    // getuid gives the real user id, which is compared with each row's uid. An unset
    // XDG_SESSION_ID yields an empty string, which sessionPathsOf treats as no preference.
    watchSessions(sessionPathsOf(reply.value(), static_cast<uint>(::getuid()),
                                 qEnvironmentVariable("XDG_SESSION_ID")));
}

void DesktopLockListener::watchSessions(const QStringList& paths)
{
    for (const QString& path : paths) {
        // A path is recorded only when its subscription succeeds, so watchedSessions lists only
        // sessions whose Lock can actually arrive.
        if (buses_.system.connect(QString::fromLatin1(LoginService), path, QString::fromLatin1(LoginSessionInterface),
                                  QStringLiteral("Lock"), this, SLOT(onSessionLock())))
            watchedSessions_ << path;
    }
    // This is set after the loop even when no path was given or none could be connected.
    sessionLookupDone_ = true;
}

}  // namespace kestrova::platform

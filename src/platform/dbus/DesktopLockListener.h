#pragma once

#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class QDBusArgument;
class QDBusPendingCallWatcher;

namespace kestrova::platform {

// The two buses the desktop speaks on: the user's session bus (screen savers) and the system bus
// (the login manager).
struct DesktopBuses {
    QDBusConnection session;
    QDBusConnection system;

    // This process's own buses. A bus that is not there gives a connection that is not connected;
    // nothing is reported.
    static DesktopBuses ofThisProcess();
};

// One row of the login manager's ListSessions answer: D-Bus signature (susso).
struct LoginSessionRow {
    QString id;
    uint uid = 0;
    QString user;
    QString seat;
    QDBusObjectPath path;
};
QDBusArgument& operator<<(QDBusArgument& argument, const LoginSessionRow& row);
const QDBusArgument& operator>>(const QDBusArgument& argument, LoginSessionRow& row);

// Why the desktop wants the program locked.
enum class DesktopLockReason {
    ScreenSaver,   // the screen saver or the screen lock became active
    Suspend,       // the machine is about to sleep
    SessionLock,   // the login manager asked this login session to lock
};

// Hears the desktop lock its screen or put the machine to sleep, and says so with one signal:
// - on the session bus, ActiveChanged(true) of org.freedesktop.ScreenSaver and of
//   org.gnome.ScreenSaver, from any sender on any path (KDE, XFCE and GNOME each use their own);
// - on the system bus, the login manager's PrepareForSleep(true), and Lock of the login session
//   this process runs in.
// The session is asked for without waiting: GetSessionByPID of this process; when that fails,
// ListSessions, keeping the session named by XDG_SESSION_ID when it is one of this user's, else
// every session of this user. A bus or a service that is not there is silently left out.
class DesktopLockListener : public QObject {
    Q_OBJECT

public:
    static constexpr const char* LoginService = "org.freedesktop.login1";
    static constexpr const char* LoginPath = "/org/freedesktop/login1";
    static constexpr const char* LoginManagerInterface = "org.freedesktop.login1.Manager";
    static constexpr const char* LoginSessionInterface = "org.freedesktop.login1.Session";

    explicit DesktopLockListener(DesktopBuses buses, QObject* parent = nullptr);

    // The object paths of the login sessions whose Lock is heard.
    const QStringList& watchedSessions() const { return watchedSessions_; }
    // The session look-up has ended (with or without a session to watch).
    bool isSessionLookupDone() const { return sessionLookupDone_; }

signals:
    void desktopLocked(kestrova::platform::DesktopLockReason reason);

private slots:
    void onScreenSaverActiveChanged(bool active);
    void onPrepareForSleep(bool starting);
    void onSessionLock();

private:
    void askSessionOfThisProcess();
    void askSessionsOfThisUser();
    void onSessionsOfThisUser(QDBusPendingCallWatcher* call);
    void watchSessions(const QStringList& paths);

    DesktopBuses buses_;
    QStringList watchedSessions_;
    bool sessionLookupDone_ = false;
};

}  // namespace kestrova::platform

Q_DECLARE_METATYPE(kestrova::platform::LoginSessionRow)

#!/usr/bin/python3
"""The program locks with the desktop: the real program, on a session bus of the test's own, hears
a screen saver's ActiveChanged(true) sent by dbus-send and locks as the Lock command does. (The
cases that must not lock, the login manager's signals and the setting are checked by the window's
own tests, tests/app/DesktopLockTest.cpp.)"""

import os
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from kestrova_e2e import SessionTestCase, log_holds, wait_for  # noqa: E402

LOGIN = "^Kestrova$"
MAIN_WINDOW = "^Kestrova Dozi$"
PASSPHRASE = "harbour7light"


def start_session_bus(session):
    """A session bus for this session alone; programs started afterwards use it."""
    socket = os.path.join(session.runtime, "bus")
    session.spawn(["dbus-daemon", "--session", "--nofork", "--nopidfile", "--address=unix:path=" + socket],
                  "dbus-daemon")
    wait_for(lambda: os.path.exists(socket), 10, "the session bus")
    session.env["DBUS_SESSION_BUS_ADDRESS"] = "unix:path=" + socket


def send_active_changed(session, path, interface, active):
    """A screen saver's ActiveChanged signal, as the desktop sends it."""
    subprocess.run(["dbus-send", "--session", "--type=signal", path, interface + ".ActiveChanged",
                    "boolean:" + ("true" if active else "false")], env=session.env, check=True)


class DesktopLockTest(SessionTestCase):

    def start_unlocked(self, session):
        repository = session.make_repository("Family.kvf", PASSPHRASE)
        program = session.start(repository)
        login = session.wait_window(LOGIN)
        session.type_text(login, PASSPHRASE)
        session.key(login, "Return")
        session.wait_window(MAIN_WINDOW)
        return program, repository

    def lock_by_screen_saver(self, session, repository, path, interface, locks):
        """Sends ActiveChanged(true) until the event log holds `locks` lock lines: the program may
        not have its listening in place the moment its window shows, and a locked program takes
        no further notice."""
        def locked():
            send_active_changed(session, path, interface, True)
            lines = session.event_log(repository, PASSPHRASE)
            return sum(1 for line in lines if log_holds([line], "Repository Locked")) == locks
        wait_for(locked, 20, f"lock number {locks} after {interface}'s ActiveChanged(true)")

    def test_a_screen_lock_locks_the_program(self):
        session = self.session()
        start_session_bus(session)
        program, repository = self.start_unlocked(session)
        # The end of a screen saver is no lock.
        send_active_changed(session, "/org/freedesktop/ScreenSaver", "org.freedesktop.ScreenSaver", False)

        self.lock_by_screen_saver(session, repository, "/org/freedesktop/ScreenSaver",
                                  "org.freedesktop.ScreenSaver", 1)
        session.wait_no_window(MAIN_WINDOW)
        self.assertIsNone(program.poll(), "the program ended instead of locking")

        # Unlocked again from a second start, it locks again with GNOME's screen saver.
        self.assertEqual(session.wait_exit(session.start(repository)), 0)
        unlock = session.wait_window(LOGIN)
        session.type_text(unlock, PASSPHRASE)
        session.key(unlock, "Return")
        session.wait_window(MAIN_WINDOW)
        self.assertLogHolds(session, repository, PASSPHRASE, "TrayIcon passphrase successfully entered.")
        self.lock_by_screen_saver(session, repository, "/org/gnome/ScreenSaver", "org.gnome.ScreenSaver", 2)
        session.wait_no_window(MAIN_WINDOW)
        self.assertIsNone(program.poll())


if __name__ == "__main__":
    unittest.main()

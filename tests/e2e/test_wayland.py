#!/usr/bin/python3
"""The program on a Wayland-only desktop: no DISPLAY, no tray; Qt chooses its Wayland platform by
itself. What needs X (the desktop's idle time, which program reads the clipboard) steps aside: the
program starts, shows its login and keeps it on screen, logs in from the keyboard and locks after
a time without input to it. Each case runs the real program on its own Wayland compositor (see
kestrova_e2e.WaylandSession)."""

import os
import signal
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from kestrova_e2e import EXIT_TIMEOUT, WINDOW_TIMEOUT, SessionTestCase, wait_for  # noqa: E402

LOGIN = "Kestrova"
MAIN_WINDOW = "Kestrova Dozi"
STARTED = "BEGIN: Kestrova is successfully starded "
PASSPHRASE = "harbour7light"
# With a tray, the untouched start-up login goes there after 5 s; this is past that.
PAST_THE_TRAY_DELAY = 8.0
# What Qt prints when it cannot use a platform, and what a crash or abort leaves.
FATAL_OUTPUT = ("Could not", "could not", "no Qt platform plugin", "Aborted", "core dumped")


class WaylandTest(SessionTestCase):

    def start_on_a_repository(self, session):
        repository = session.make_repository("Family.kvf", PASSPHRASE,
                                             entries=[("Mail", {"username": "ann", "password": "pw1"})])
        return session.start(repository)

    def windows_of(self, session, program):
        return [title for pid, title in session.toplevels() if pid == program.pid]

    def wait_login(self, session, program):
        wait_for(lambda: self.windows_of(session, program) == [LOGIN] or program.poll() is not None,
                 WINDOW_TIMEOUT, "the login on the Wayland compositor")
        self.assertIsNone(program.poll(), "the program ended instead of showing its login")

    def program_output(self, session):
        with open(os.path.join(session.root, "kestrova.log"), "rb") as log:
            return log.read().decode(errors="replace")

    def end(self, session, program):
        """Ends the program as the session's end does (SIGTERM): it must still be there to end."""
        self.assertIsNone(program.poll(), "the program had ended by itself")
        program.terminate()
        self.assertEqual(program.wait(timeout=EXIT_TIMEOUT), -signal.SIGTERM)

    def test_login_shows_and_stays_without_x_or_tray(self):
        session = self.wayland_session()
        self.assertNotIn("DISPLAY", session.env)
        self.assertNotIn("QT_QPA_PLATFORM", session.env)
        program = self.start_on_a_repository(session)

        self.wait_login(session, program)
        # Nothing would bring a login back from a tray that is not there: it stays, alone (no
        # message box beside it), and the program keeps running.
        time.sleep(PAST_THE_TRAY_DELAY)
        self.assertEqual(self.windows_of(session, program), [LOGIN])
        output = self.program_output(session)
        for fatal in FATAL_OUTPUT:
            self.assertNotIn(fatal, output)
        self.end(session, program)

    def test_second_start_hands_over_to_the_running_program(self):
        # The single-instance socket does not depend on X: the later start reaches the first
        # program, which brings its login forward as far as Wayland lets it, and ends.
        session = self.wayland_session()
        first = self.start_on_a_repository(session)
        self.wait_login(session, first)

        second = session.start(os.path.join(session.data, "Family.kvf"))
        self.assertEqual(session.wait_exit(second), 0)

        self.assertEqual(self.windows_of(session, first), [LOGIN])
        self.assertEqual(self.windows_of(session, second), [])
        self.end(session, first)

    def test_login_from_the_keyboard_and_lock_after_a_time_without_input(self):
        # The desktop's idle time comes from X; here only input to the program counts. One second
        # without it locks the program at the next inactivity check (every 10 s).
        session = self.wayland_session(options={"InactivityTimer": 1})
        program = self.start_on_a_repository(session)
        self.wait_login(session, program)
        repository = os.path.join(session.data, "Family.kvf")

        session.type_text(LOGIN, PASSPHRASE)
        session.key(LOGIN, "Return")
        wait_for(lambda: self.windows_of(session, program) == [MAIN_WINDOW], WINDOW_TIMEOUT,
                 "the main window alone")
        self.assertLogHolds(session, repository, PASSPHRASE, STARTED)

        self.assertLogHolds(session, repository, PASSPHRASE, "Repository Locked", timeout=40)
        # Without a tray the locked window is minimised. Wayland does not tell a program that its
        # window is minimised, so Qt takes the compositor's next word on the window for a return
        # from the task bar, and the program asks for the passphrase at once. Typing it unlocks.
        wait_for(lambda: LOGIN in self.windows_of(session, program), WINDOW_TIMEOUT, "the unlock login")
        session.type_text(LOGIN, PASSPHRASE)
        session.key(LOGIN, "Return")
        wait_for(lambda: self.windows_of(session, program) == [MAIN_WINDOW], WINDOW_TIMEOUT,
                 "the unlocked main window alone")
        self.end(session, program)


if __name__ == "__main__":
    unittest.main()

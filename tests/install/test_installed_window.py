#!/usr/bin/python3
"""The installed program on a private desktop (tests/e2e/kestrova_e2e), an X server or a Wayland
compositor: started from the installation's bin folder on a repository made by the installed
kestrova-cli, it shows its login and, after the passphrase, its main window, keeps its settings per
user, and ends from its File menu. On a headless compositor (no screen, no seat) it starts and
stays up."""

import os
import signal
import sys
import time
import unittest

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, here)
sys.path.insert(0, os.path.join(here, "..", "e2e"))

from installed_copy import installed  # noqa: E402
from kestrova_e2e import SessionTestCase  # noqa: E402

PASSPHRASE = "installed window 5"
LOGIN = "^Kestrova$"
MAIN_WINDOW = "^Kestrova Dozi$"
# The question of File > Exit, in a message box with the program's caption.
EXIT_QUESTION = "^Kestrova$"


class InstalledWindowTest(SessionTestCase):

    def use_the_installed_program(self, session):
        """Logs in with the installed program on a repository of the installed kestrova-cli, and
        ends it as a user does."""
        # The installation's own programs, not the session's copies of them.
        session.program = installed("bin/kestrova")
        session.cli_program = installed("bin/kestrova-cli")
        repository = session.make_repository("Family.kvf", PASSPHRASE, entries=[("Mail", {"username": "ann"})])

        program = session.start(repository)
        login = session.wait_window(LOGIN)
        session.type_text(login, PASSPHRASE)
        session.key(login, "Return")
        main_window = session.wait_window(MAIN_WINDOW)
        session.wait_no_window(LOGIN)
        self.assertIsNone(program.poll(), "the program ended after a successful login")
        self.assertTrue(os.path.isfile(os.path.join(session.config, "TolvaneSoft", "Kestrova.conf")))

        # File > Exit, and Yes (the default button) to its question.
        session.key(main_window, "alt+f", "e")
        question = session.wait_window(EXIT_QUESTION)
        session.key(question, "Return")
        self.assertEqual(session.wait_exit(program), 0)
        self.assertLogHolds(session, repository, PASSPHRASE, "EXIT: Usual exit")

    def test_on_an_x_server(self):
        self.use_the_installed_program(self.session(bin_dir=installed("bin")))

    def test_on_a_wayland_compositor(self):
        # Only the compositor: Qt finds its Wayland platform with no DISPLAY and no QT_QPA_PLATFORM.
        session = self.wayland_session(bin_dir=installed("bin"))
        self.assertNotIn("DISPLAY", session.env)
        self.assertNotIn("QT_QPA_PLATFORM", session.env)
        self.use_the_installed_program(session)

    def test_starts_on_a_headless_compositor(self):
        # No screen, no seat, no X server: the installed program starts on the compositor alone,
        # shows its login and its main window, and stays up until it is told to end.
        session = self.wayland_session(headless=True, bin_dir=installed("bin"))
        session.program = installed("bin/kestrova")
        session.cli_program = installed("bin/kestrova-cli")
        repository = session.make_repository("Family.kvf", PASSPHRASE)
        program = session.start(repository)
        session.wait_window(LOGIN)
        # The passphrase field's cursor blinks twice a second: a program that cannot draw it
        # without a seat would be gone by now.
        time.sleep(2)
        self.assertIsNone(program.poll(), "the program ended on a compositor without a seat")
        self.assertEqual(session.windows(LOGIN), ["Kestrova"])
        program.terminate()
        self.assertEqual(session.wait_exit(program), -signal.SIGTERM)


if __name__ == "__main__":
    unittest.main()

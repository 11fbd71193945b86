#!/usr/bin/python3
"""The installed program on a private X server (tests/e2e/kestrova_e2e): started from the
installation's bin folder on a repository made by the installed kestrova-cli, it shows its login
and, after the passphrase, its main window, and keeps its settings per user."""

import os
import sys
import unittest

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, here)
sys.path.insert(0, os.path.join(here, "..", "e2e"))

from installed_copy import installed  # noqa: E402
from kestrova_e2e import SessionTestCase  # noqa: E402

PASSPHRASE = "installed window 5"


class InstalledWindowTest(SessionTestCase):

    def test_the_installed_program_shows_its_window(self):
        session = self.session(bin_dir=installed("bin"))
        # The installation's own programs, not the session's copies of them.
        session.program = installed("bin/kestrova")
        session.cli_program = installed("bin/kestrova-cli")
        repository = session.make_repository("Family.kvf", PASSPHRASE, entries=[("Mail", {"username": "ann"})])

        program = session.start(repository)
        login = session.wait_window("^Kestrova$")
        session.type_text(login, PASSPHRASE)
        session.key(login, "Return")
        session.wait_window("^Kestrova Dozi$")
        self.assertIsNone(program.poll(), "the program ended after a successful login")
        self.assertTrue(os.path.isfile(os.path.join(session.config, "TolvaneSoft", "Kestrova.conf")))


if __name__ == "__main__":
    unittest.main()

#!/usr/bin/python3
"""The browser form filler's socket of the running program, spoken to as the filler speaks: one
request and one reply per connection over the "TolvanePipe" socket of the session. Each case runs
the real program on its own X server (see kestrova_e2e)."""

import os
import socket
import stat
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from kestrova_e2e import SessionTestCase, wait_for  # noqa: E402

LOGIN = "^Kestrova$"
MAIN_WINDOW = "^Kestrova Dozi$"
PASSPHRASE = "harbour7light"
SEPARATOR = b"'''===^^^"


def exchange(path, request):
    """One request (its NUL added) and the reply's bytes as they come."""
    with socket.socket(socket.AF_UNIX, socket.SOCK_SEQPACKET) as client:
        client.settimeout(20)
        client.connect(path)
        client.send(request.encode() + b"\0")
        return client.recv(8192)


class FillerLinkTest(SessionTestCase):

    def start_logged_in(self, session):
        repository = session.make_repository(
            "Family.kvf", PASSPHRASE,
            entries=[("Mail", {"username": "ann", "password": "pw1", "url": "https://mail.example.org/inbox"})])
        program = session.start(repository)
        login = session.wait_window(LOGIN)
        return program, login

    def socket_path(self, session):
        path = os.path.join(session.runtime, "TolvanePipe")
        wait_for(lambda: os.path.exists(path), 20, "the form filler's socket")
        return path

    def test_a_page_gets_its_login_once_the_program_is_unlocked(self):
        session = self.session()
        program, login = self.start_logged_in(session)
        path = self.socket_path(session)
        self.assertEqual(stat.S_IMODE(os.stat(path).st_mode), 0o600)

        # During the login the program shows nothing of the repository: two empty fields.
        self.assertEqual(exchange(path, "%get https://mail.example.org/inbox"), SEPARATOR + b"\0")

        session.type_text(login, PASSPHRASE)
        session.key(login, "Return")
        session.wait_window(MAIN_WINDOW)
        self.assertEqual(exchange(path, "%get https://mail.example.org/inbox"), b"ann" + SEPARATOR + b"pw1\0")
        self.assertEqual(exchange(path, "%get https://mail.example.org/other"), b"ann" + SEPARATOR + b"pw1\0")
        self.assertEqual(exchange(path, "%get https://unknown.example/"), SEPARATOR + b"\0")
        self.assertEqual(exchange(path, "%foreground"), b"KV_OK\0")
        self.assertIsNone(program.poll())

    def test_the_socket_goes_with_the_program(self):
        session = self.session()
        program, login = self.start_logged_in(session)
        path = self.socket_path(session)
        program.terminate()
        session.wait_exit(program)
        with self.assertRaises(OSError):
            exchange(path, "%foreground")


if __name__ == "__main__":
    unittest.main()

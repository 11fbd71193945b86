#!/usr/bin/python3
"""The program's start as a user sees it: the login, its failures, "New", a second start, the
protected copy of a password (pasted by another program, kept from a clipboard manager) and the
Italian texts. Each case runs the real program on its own X server (see kestrova_e2e)."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from kestrova_e2e import SessionTestCase, log_holds, wait_for  # noqa: E402

LOGIN = "^Kestrova$"
MAIN_WINDOW = "^Kestrova Dozi$"
PASSPHRASE = "harbour7light"
STARTED = "BEGIN: Kestrova is successfully starded "
WRONG_PASSPHRASE_LINE = ("* WARNING: Login-Failed attempt (first access) to access to this repository "
                         "with wrong passphrase")
AES = {"EncryptionType": 1}


class StartupTest(SessionTestCase):

    def log_in(self, session, repository, passphrase):
        """Starts the program on repository and types passphrase into its login."""
        program = session.start(repository)
        login = session.wait_window(LOGIN)
        # The secure edit has the focus; typing also keeps the login from going to the tray.
        session.type_text(login, passphrase)
        session.key(login, "Return")
        return program

    def fail_login(self, session, repository, passphrase, caption):
        """A wrong passphrase: a message box titled caption, then Return on it ends the program.
        (Its text is checked by the window's own tests: X does not show a widget's text.)"""
        program = self.log_in(session, repository, passphrase)
        box = session.wait_window("^" + caption + "$")
        self.assertIsNone(program.poll(), "the program ended before its message box was answered")
        session.key(box, "Return")
        return session.wait_exit(program)

    def open_main_window(self, session, cipher="tripledes"):
        """Logs in on a repository of the given form holding Mail (ann, pw1): (repository,
        program, main window) once the main window has replaced the login."""
        repository = session.make_repository("Family.kvf", PASSPHRASE, cipher=cipher,
                                             entries=[("Mail", {"username": "ann", "password": "pw1"})])
        program = self.log_in(session, repository, PASSPHRASE)
        main_window = session.wait_window(MAIN_WINDOW)
        session.wait_no_window(LOGIN)
        return repository, program, main_window

    def assert_logs_in(self, cipher):
        """The right passphrase on a repository of the given form: the main window replaces the
        login, the log says the program started, and the program goes on running. TripleDES is
        configured in every session here."""
        session = self.session()
        repository, program, _ = self.open_main_window(session, cipher)
        self.assertLogHolds(session, repository, PASSPHRASE, STARTED)
        self.assertIsNone(program.poll(), "the program ended after a successful login")

    def test_right_passphrase_shows_the_main_window(self):
        self.assert_logs_in("tripledes")

    def test_wrong_passphrase_on_an_aes_repository_exits_with_254(self):
        session = self.session(options=AES)
        repository = session.make_repository("Family.kvf", PASSPHRASE, cipher="aes")

        status = self.fail_login(session, repository, "not" + PASSPHRASE,
                                 "Error")

        self.assertEqual(status, 254)  # exit(-2)
        lines = session.event_log(repository, PASSPHRASE)
        self.assertTrue(log_holds(lines, WRONG_PASSPHRASE_LINE), lines)
        self.assertFalse(log_holds(lines, STARTED), lines)

    def test_wrong_passphrase_empties_the_clipboard_when_set(self):
        session = self.session(options={**AES, "EmptyClipboard": 1})
        repository = session.make_repository("Family.kvf", PASSPHRASE, cipher="aes")
        session.set_clipboard("copied before the start")

        status = self.fail_login(session, repository, "not" + PASSPHRASE, "Error")

        self.assertEqual(status, 254)
        wait_for(lambda: session.clipboard() == "", 10, "an empty clipboard")

    def test_wrong_passphrase_on_a_tripledes_repository_aborts_with_255(self):
        # The TripleDES form checks its integrity with the key: a wrong passphrase fails the load.
        session = self.session()
        repository = session.make_repository("Family.kvf", PASSPHRASE, cipher="tripledes")

        status = self.fail_login(session, repository, "not" + PASSPHRASE,
                                 "Error")

        self.assertEqual(status, 255)  # exit(-1)
        lines = session.event_log(repository, PASSPHRASE)
        self.assertTrue(log_holds(lines, WRONG_PASSPHRASE_LINE), lines)

    def test_a_sealed_repository_opens_whatever_cipher_is_configured(self):
        # TripleDES is configured; the sealed file is known by its header.
        self.assert_logs_in("xchacha")

    def test_a_damaged_sealed_repository_aborts_with_255(self):
        # The sealed form checks every byte with the key: one changed bit fails the load as a wrong
        # passphrase does, even with the right one.
        session = self.session(options=AES)
        repository = session.make_repository("Family.kvf", PASSPHRASE, cipher="xchacha")
        with open(repository, "r+b") as file:
            file.seek(-1, os.SEEK_END)
            last = file.read(1)[0]
            file.seek(-1, os.SEEK_END)
            file.write(bytes([last ^ 1]))

        status = self.fail_login(session, repository, PASSPHRASE, "Error")

        self.assertEqual(status, 255)  # exit(-1)

    def test_new_starts_an_empty_repository_and_asks_for_its_passphrase(self):
        session = self.session()
        repository = session.make_repository("Family.kvf", PASSPHRASE)
        with open(repository, "rb") as file:
            stored = file.read()
        log_before = session.event_log(repository, PASSPHRASE)

        program = session.start(repository)
        login = session.wait_window(LOGIN)
        session.key(login, "alt+n")

        session.wait_window("^Insert passphrase to access to Repository$")
        session.wait_window(MAIN_WINDOW)
        self.assertIsNone(program.poll())
        # The repository that was offered stays as it was, and its log gets no start line.
        with open(repository, "rb") as file:
            self.assertEqual(file.read(), stored)
        self.assertEqual(session.event_log(repository, PASSPHRASE), log_before)

    def test_second_start_brings_the_first_forward_and_ends(self):
        session = self.session()
        repository = session.make_repository("Family.kvf", PASSPHRASE)
        first = self.log_in(session, repository, PASSPHRASE)
        main_window = session.wait_window(MAIN_WINDOW)
        session.wait_no_window(LOGIN)

        # Another program's window covers the main window and takes the focus.
        session.spawn(["xmessage", "-geometry", "1000x700+0+0", "covering window"], "xmessage")
        cover = session.wait_window("^xmessage$")
        session.focus(cover)
        self.assertEqual(session.stacking_order()[0], "xmessage")

        second = session.start(repository)
        self.assertEqual(session.wait_exit(second), 0)

        # Raised above the other window. (Whether it may also take the focus from it is the
        # window manager's decision; this X server runs none.)
        wait_for(lambda: session.stacking_order()[0] == "Kestrova Dozi", 10, "the main window on top")
        self.assertIsNone(first.poll(), "the first program ended")
        self.assertEqual(session.windows(MAIN_WINDOW), [main_window])

    def test_second_start_shows_a_login_hidden_in_the_tray(self):
        session = self.session()
        repository = session.make_repository("Family.kvf", PASSPHRASE)
        first = session.start(repository)
        session.wait_window(LOGIN)
        # Left untouched, the start-up login goes to the tray after a few seconds.
        session.wait_no_window(LOGIN)
        self.assertEqual(session.windows(MAIN_WINDOW), [])

        second = session.start(repository)
        self.assertEqual(session.wait_exit(second), 0)

        login = session.wait_window(LOGIN)
        session.type_text(login, PASSPHRASE)
        session.key(login, "Return")
        session.wait_window(MAIN_WINDOW)
        self.assertIsNone(first.poll())
        self.assertLogHolds(session, repository, PASSPHRASE, STARTED)

    def test_second_start_unlocks_a_program_locked_in_the_tray(self):
        # One second without input locks the program at the next inactivity check (every 10 s).
        session = self.session(options={"InactivityTimer": 1})
        repository = session.make_repository("Family.kvf", PASSPHRASE)
        first = self.log_in(session, repository, PASSPHRASE)
        session.wait_window(MAIN_WINDOW)
        self.assertLogHolds(session, repository, PASSPHRASE, "Repository Locked", timeout=40)
        session.wait_no_window(MAIN_WINDOW)

        second = session.start(repository)
        self.assertEqual(session.wait_exit(second), 0)

        unlock = session.wait_window(LOGIN)
        session.type_text(unlock, PASSPHRASE)
        session.key(unlock, "Return")
        session.wait_window(MAIN_WINDOW)
        self.assertLogHolds(session, repository, PASSPHRASE, "TrayIcon passphrase successfully entered.")
        self.assertIsNone(first.poll())

    def copy_password_of_the_last_entry(self, session, main_window):
        """The copy password button after choosing the tree's last entry."""
        # A click into the tree (client area at 3,42 below the menu bar) and End choose its last
        # row, the entry; then the copy password button (the ninth of the top row, 37 pixels apart).
        session.focus(main_window)
        session._xdotool("mousemove", "--window", str(main_window), "60", "75", "click", "1")
        session.key(main_window, "End")
        session._xdotool("mousemove", "--window", str(main_window), str(3 + 8 * 37 + 17), "45", "click", "1")

    def test_protected_password_copy_is_pasted_once(self):
        # Clipboard protection is on by default.
        session = self.session()
        _, _, main_window = self.open_main_window(session)
        target = session.paste_target()
        session.set_clipboard("copied before")

        self.copy_password_of_the_last_entry(session, main_window)
        # The copy has replaced the text of the other program (which xclip no longer gets).
        wait_for(lambda: session.clipboard() != "copied before", 10, "the protected copy on the clipboard")

        # A reader without the focus (xclip) gets an empty text and leaves the password; the paste
        # of the program with the focus receives it, the next paste an empty text.
        self.assertEqual(session.clipboard(), "")
        self.assertEqual(target.paste(), "pw1")
        self.assertEqual(target.paste(), "")

    def test_a_clipboard_manager_keeps_no_protected_copy(self):
        # parcellite records every text the clipboard holds and saves its history to a file.
        session = self.session()
        history_file = os.path.join(session.home, ".local", "share", "parcellite", "history")

        def history():
            if not os.path.exists(history_file):
                return b""
            with open(history_file, "rb") as history_text:
                return history_text.read()

        session.spawn(["parcellite", "--no-icon"], "parcellite")
        _, _, main_window = self.open_main_window(session)
        target = session.paste_target()
        session.set_clipboard("copied before")
        wait_for(lambda: b"copied before" in history(), 20, "the manager recording another program's text")

        self.copy_password_of_the_last_entry(session, main_window)
        wait_for(lambda: session.clipboard() != "copied before", 10, "the protected copy on the clipboard")
        # The user's paste gets the password although the manager read the clipboard first.
        self.assertEqual(target.paste(), "pw1")

        # Once the manager has recorded a later text, its history shows it never held the password.
        session.set_clipboard("copied after")
        wait_for(lambda: b"copied after" in history(), 20, "the manager recording a later text")
        self.assertNotIn(b"pw1", history())

    def test_marker_library_beside_the_program_selects_italian(self):
        session = self.session(italian=True)
        repository = session.make_repository("Family.kvf", PASSPHRASE)
        self.log_in(session, repository, PASSPHRASE)

        session.wait_window(MAIN_WINDOW)
        self.assertLogHolds(session, repository, PASSPHRASE, "AVVIO: Kestrova avviato correttamente ")
        self.assertFalse(log_holds(session.event_log(repository, PASSPHRASE), STARTED))

    def test_italian_wrong_passphrase_box(self):
        session = self.session(italian=True, options=AES)
        repository = session.make_repository("Family.kvf", PASSPHRASE, cipher="aes")

        status = self.fail_login(session, repository, "not" + PASSPHRASE,
                                 "Errore")

        self.assertEqual(status, 254)


if __name__ == "__main__":
    unittest.main()

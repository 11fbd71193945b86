#!/usr/bin/python3
"""Kestrova Dozi in Debian's Firefox ESR: the built add-on (kestrova-dozi-firefox.zip) installed
into a fresh profile, the native host registered with `kestrova-dozi --register`, and the real
program unlocked on the session's X server (see kestrova_e2e).

No browser driver is used: Firefox runs headless on a profile made here, and the pages come from
a small HTTP server of this test whose login page reports its own fields. The page's script
listens for the "input" and "change" events that a fill dispatches and sends the fields' values
back to the server, so the server sees what the page saw."""

import http.server
import json
import os
import shutil
import socketserver
import subprocess
import sys
import threading
import time
import unittest
import urllib.parse

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from kestrova_e2e import BIN_DIR, SessionTestCase, wait_for  # noqa: E402

FIREFOX = "/usr/bin/firefox-esr"
ADDON_ID = "kestrova-dozi@tolvanesoft"
HOST_NAME = "tolvanesoft.kestrova_dozi"
EXTENSION_ZIP = "kestrova-dozi-firefox.zip"

LOGIN = "^Kestrova$"
MAIN_WINDOW = "^Kestrova Dozi$"
PASSPHRASE = "harbour7light"
# The browser's activity never reaches the X server, so the X idle time grows during a test:
# without this the program would lock itself on inactivity.
PROGRAM_OPTIONS = {"InactivityTimer": 0}

# Bounds of the waits, generous for a loaded machine: a first start of Firefox on a new profile
# is slow. A passing test waits far less.
BROWSER_TIMEOUT = 90.0
FILL_TIMEOUT = 30.0
# How long the lookalike case lets the filler act before it checks that nothing happened there.
# It is no assertion of speed: the real host of the same browser has already been filled.
SETTLE = 2.5


def extension_zip():
    """The built Firefox add-on: beside KESTROVA_EXTENSION_DIR (the build's extension/chromium)
    or in the build's extension/ next to KESTROVA_BIN_DIR (the build's bin/); "" when missing."""
    candidates = []
    extension_dir = os.environ.get("KESTROVA_EXTENSION_DIR", "")
    if extension_dir:
        candidates.append(os.path.join(os.path.dirname(os.path.normpath(extension_dir)), EXTENSION_ZIP))
    if BIN_DIR:
        candidates.append(os.path.join(os.path.dirname(os.path.normpath(BIN_DIR)), "extension", EXTENSION_ZIP))
    return next((path for path in candidates if os.path.isfile(path)), "")


# The login page. Its own script reports the fields on every input and change event, plus once
# when it has run (so a test can tell "loaded, not filled" from "never loaded").
LOGIN_PAGE = b"""<!doctype html>
<html lang="en">
<head><meta charset="utf-8"><title>Sign in</title></head>
<body>
<h1>Sign in</h1>
<form id="login" method="post" action="/signed-in">
  <p><label>User <input type="text" id="user" name="user"></label></p>
  <p><label>Password <input type="password" id="password" name="password"></label></p>
  <p><button type="submit" id="submit">Sign in</button></p>
</form>
<script>
"use strict";
const fields = ["user", "password"].map((id) => document.getElementById(id));
function report(path) {
  const query = new URLSearchParams({ user: fields[0].value, password: fields[1].value });
  fetch(path + "?" + query, { cache: "no-store" }).catch(() => {});
}
for (const field of fields) {
  for (const type of ["input", "change"]) field.addEventListener(type, () => report("/report"));
}
report("/loaded");
</script>
</body>
</html>
"""


def read_json(path):
    """A JSON file Firefox writes, or None while it is missing or being written."""
    try:
        with open(path, encoding="utf-8") as file:
            return json.load(file)
    except (OSError, ValueError):
        return None


@unittest.skipUnless(os.access(FIREFOX, os.X_OK), f"{FIREFOX} is not installed")
@unittest.skipUnless(extension_zip(), f"the built {EXTENSION_ZIP} is not found (build the target webextension)")
class FirefoxTest(SessionTestCase):

    # --- the browser ------------------------------------------------------------------------

    def make_profile(self, session, local_domains=()):
        """A new Firefox profile in the session holding the built add-on, installed as a user's
        sideloaded add-on: Firefox picks up PROFILE/extensions/<add-on id>.xpi at its start."""
        profile = os.path.join(session.root, "firefox-profile")
        os.makedirs(os.path.join(profile, "extensions"), mode=0o700)
        shutil.copyfile(extension_zip(), os.path.join(profile, "extensions", ADDON_ID + ".xpi"))
        prefs = {
            # The build's add-on is not signed by Mozilla; Debian's ESR lets a profile allow that.
            "xpinstall.signatures.required": False,
            # Add-ons found in the profile's folder start enabled, without asking anybody.
            "extensions.autoDisableScopes": 0,
            "extensions.enabledScopes": 15,
            # A Manifest V3 add-on has "origin controls": the sites its content scripts run on are
            # host permissions the user may grant or withhold. With this pref Firefox grants the
            # manifest's origins (here the content script's <all_urls>) when it installs the
            # add-on, as its install dialog does once accepted; it records the grant in the
            # profile's extension-preferences.json. Firefox ships it on; it is set here so the
            # test does not depend on the distribution's default.
            "extensions.originControls.grantByDefault": True,
            # A quiet browser: no first-run pages, updates, reports, or its own login filling.
            "browser.shell.checkDefaultBrowser": False,
            "browser.startup.homepage_override.mstone": "ignore",
            "startup.homepage_welcome_url": "about:blank",
            "startup.homepage_welcome_url.additional": "",
            "browser.aboutwelcome.enabled": False,
            "browser.sessionstore.resume_from_crash": False,
            "datareporting.policy.dataSubmissionEnabled": False,
            "datareporting.healthreport.uploadEnabled": False,
            "toolkit.telemetry.reportingpolicy.firstRun": False,
            "app.update.disabledForTesting": True,
            "app.normandy.enabled": False,
            "extensions.update.enabled": False,
            "extensions.getAddons.cache.enabled": False,
            "network.captive-portal-service.enabled": False,
            "network.connectivity-service.enabled": False,
            "browser.safebrowsing.malware.enabled": False,
            "browser.safebrowsing.phishing.enabled": False,
            "signon.rememberSignons": False,
            "signon.autofillForms": False,
            # The test pages are plain HTTP on this machine: no attempt at HTTPS first.
            "dom.security.https_first": False,
            "dom.security.https_first_schemeless": False,
            "network.proxy.type": 0,
        }
        if local_domains:
            # Firefox resolves these host names to this machine, so one local server answers for
            # a stored site and for its lookalike.
            prefs["network.dns.localDomains"] = ", ".join(local_domains)
        with open(os.path.join(profile, "user.js"), "w", encoding="utf-8") as user_js:
            for name, value in prefs.items():
                user_js.write(f"user_pref({json.dumps(name)}, {json.dumps(value)});\n")
        return profile

    def start_firefox(self, session, profile, *addresses):
        """Headless Firefox with the session's environment: its HOME holds the registered host's
        manifest, and the host it starts inherits XDG_RUNTIME_DIR (the program's socket) and
        DISPLAY (the session's X server)."""
        return session.spawn([FIREFOX, "--headless", "--no-remote", "--profile", profile, *addresses],
                             "firefox")

    def addon_record(self, profile):
        """The add-on's entry in the profile's extensions.json, or None."""
        database = read_json(os.path.join(profile, "extensions.json")) or {}
        return next((addon for addon in database.get("addons", []) if addon.get("id") == ADDON_ID), None)

    def granted_origins(self, profile):
        """The origins the profile's permission store grants the add-on."""
        store = read_json(os.path.join(profile, "extension-preferences.json")) or {}
        return store.get(ADDON_ID, {}).get("origins", [])

    def wait_addon_active(self, profile):
        """The add-on's entry once it is listed active."""
        def active_record():
            record = self.addon_record(profile)
            return record if record and record.get("active") else None
        try:
            return wait_for(active_record, BROWSER_TIMEOUT, "the add-on to be listed active in extensions.json")
        except AssertionError as error:
            raise AssertionError(f"{error}; its entry: {self.addon_record(profile)!r}") from None

    # --- the program ------------------------------------------------------------------------

    def register_host(self, session):
        """`kestrova-dozi --register` of the session's copy, run as the session's user."""
        result = subprocess.run([os.path.join(session.program_folder, "kestrova-dozi"), "--register"],
                                env=session.env, cwd=session.data, capture_output=True, timeout=60)
        self.assertEqual(result.returncode, 0, result.stderr.decode(errors="replace"))
        manifest = read_json(os.path.join(session.home, ".mozilla", "native-messaging-hosts",
                                          HOST_NAME + ".json"))
        self.assertIsNotNone(manifest, "no Firefox host manifest after --register")
        self.assertEqual(manifest.get("allowed_extensions"), [ADDON_ID])

    def start_unlocked(self, session, entries):
        """The program on a new repository holding entries, logged in, with its socket open."""
        repository = session.make_repository("Family.kvf", PASSPHRASE, entries=entries)
        program = session.start(repository)
        login = session.wait_window(LOGIN)
        session.type_text(login, PASSPHRASE)
        session.key(login, "Return")
        session.wait_window(MAIN_WINDOW)
        session.wait_no_window(LOGIN)
        wait_for(lambda: os.path.exists(os.path.join(session.runtime, "TolvanePipe")), 20,
                 "the form filler's socket")
        return program

    def page_server(self):
        server = PageServer()
        self.addCleanup(server.stop)
        return server

    def wait_event(self, server, what, timeout, **match):
        """The first event the server recorded that matches (kind, host, user, password given by
        name); fails after timeout with everything the pages reported."""
        fields = ("kind", "host", "user", "password")

        def found():
            return next((event for event in server.events()
                         if all(event[fields.index(name)] == value for name, value in match.items())), None)
        try:
            return wait_for(found, timeout, what)
        except AssertionError as error:
            raise AssertionError(f"{error}; the pages reported {server.events()!r}") from None

    # --- the cases ---------------------------------------------------------------------------

    def test_the_extension_loads(self):
        session = self.session(tray=False)
        profile = self.make_profile(session)
        firefox = self.start_firefox(session, profile, "about:blank")
        record = self.wait_addon_active(profile)
        self.assertIsNone(firefox.poll(), "Firefox ended")
        self.assertIs(record.get("active"), True)
        self.assertIs(record.get("appDisabled"), False)
        self.assertIs(record.get("userDisabled"), False)
        self.assertEqual(record.get("location"), "app-profile")
        # The content script may run on web pages: the grant is in the permission store.
        wait_for(lambda: "<all_urls>" in self.granted_origins(profile), BROWSER_TIMEOUT,
                 "the add-on's grant of <all_urls> in extension-preferences.json")

    def test_a_login_page_is_filled(self):
        session = self.session(options=PROGRAM_OPTIONS)
        server = self.page_server()
        site = f"http://127.0.0.1:{server.port}/"
        self.register_host(session)
        program = self.start_unlocked(session, [("Bank", {"username": "ann", "password": "pw-bank", "url": site})])
        profile = self.make_profile(session)
        firefox = self.start_firefox(session, profile, site + "login.html")

        self.wait_event(server, "the login page to load in Firefox", BROWSER_TIMEOUT, kind="loaded")
        self.wait_event(server, "the page to see user 'ann' and password 'pw-bank'", FILL_TIMEOUT,
                        kind="report", host="127.0.0.1", user="ann", password="pw-bank")
        self.assertIsNone(firefox.poll(), "Firefox ended")
        self.assertIsNone(program.poll(), "the program ended")

    def test_a_lookalike_host_gets_nothing(self):
        # The stored site is bank.example; ank.example is its tail, cut inside a name rather than
        # at a dot. Both are pages of the local server, opened in one browser, the lookalike first.
        session = self.session(options=PROGRAM_OPTIONS)
        server = self.page_server()
        real, lookalike = "bank.example", "ank.example"
        self.register_host(session)
        self.start_unlocked(session, [("Bank", {"username": "ann", "password": "pw-bank",
                                                "url": f"http://{real}:{server.port}/"})])
        profile = self.make_profile(session, local_domains=(real, lookalike))
        self.start_firefox(session, profile, f"http://{lookalike}:{server.port}/login.html",
                           f"http://{real}:{server.port}/login.html")

        self.wait_event(server, f"the page of {lookalike} to load", BROWSER_TIMEOUT, kind="loaded", host=lookalike)
        self.wait_event(server, f"the fill of {real}", BROWSER_TIMEOUT,
                        kind="report", host=real, user="ann", password="pw-bank")
        time.sleep(SETTLE)
        self.assertEqual(server.events(kind="report", host=lookalike), [],
                         f"the page of {lookalike} had its fields changed")


# The page server. (Below the test case: CTest takes the first class of the file as its tests.)

class PageServer(socketserver.ThreadingMixIn, http.server.HTTPServer):
    """Serves the login page on 127.0.0.1 (a port the system picks) and records what pages report:
    (kind, host, user, password) tuples, kind "loaded" or "report", host as the browser named it."""

    daemon_threads = True

    def __init__(self):
        super().__init__(("127.0.0.1", 0), PageHandler)
        self.port = self.server_address[1]
        self._lock = threading.Lock()
        self._events = []
        self._thread = threading.Thread(target=self.serve_forever, kwargs={"poll_interval": 0.1}, daemon=True)
        self._thread.start()

    def record(self, event):
        with self._lock:
            self._events.append(event)

    def events(self, kind=None, host=None):
        with self._lock:
            return [event for event in self._events
                    if (kind is None or event[0] == kind) and (host is None or event[1] == host)]

    def stop(self):
        self.shutdown()
        self.server_close()
        self._thread.join(timeout=10)


class PageHandler(http.server.BaseHTTPRequestHandler):

    def do_GET(self):
        address = urllib.parse.urlsplit(self.path)
        if address.path in ("/loaded", "/report"):
            values = urllib.parse.parse_qs(address.query, keep_blank_values=True)
            host = (self.headers.get("Host") or "").rsplit(":", 1)[0]
            self.server.record((address.path[1:], host, values.get("user", [""])[0],
                                values.get("password", [""])[0]))
            self._answer(204, b"", None)
        elif address.path == "/login.html":
            self._answer(200, LOGIN_PAGE, "text/html; charset=utf-8")
        else:
            self._answer(404, b"", None)

    def _answer(self, status, body, content_type):
        self.send_response(status)
        if content_type:
            self.send_header("Content-Type", content_type)
        self.send_header("Cache-Control", "no-store")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, format, *args):  # noqa: A002 (the base class's name)
        pass


if __name__ == "__main__":
    unittest.main()

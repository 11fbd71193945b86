"""Support for the end-to-end tests: the real kestrova program on a private X server.

Every Session has its own temporary folder with HOME, XDG_CONFIG_HOME and XDG_RUNTIME_DIR, a copy
of the program (and kestrova-cli, so both share the settings file beside them), its own Xvfb on a
display number the server picks itself, and a tray host (trayer). Everything it starts runs in
a process group of its own, dies with the test process (parent-death signal) and is ended when
the session closes. Every wait is a polling loop bounded in time.

The programs are taken from KESTROVA_BIN_DIR, the Italian marker library from KESTROVA_LANG_DIR
(or the folders given to Session).
On a failure the screen is saved to KESTROVA_E2E_ARTIFACTS (when set) as <test>.png.
"""

import ctypes
import os
import re
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

BIN_DIR = os.environ.get("KESTROVA_BIN_DIR", "")
LANG_DIR = os.environ.get("KESTROVA_LANG_DIR", "")
ARTIFACTS = os.environ.get("KESTROVA_E2E_ARTIFACTS", "")
MARKER_LIBRARY = "libKestrovaDoziITA.so"
# Files of the build's program folder that belong to one user's copy, not to the program.
NOT_COMPANIONS = {"kestrovaplus.ini", MARKER_LIBRARY}

# Bounds of the waits, generous for a loaded machine; a passing test waits far less.
WINDOW_TIMEOUT = 20.0
EXIT_TIMEOUT = 20.0

_PR_SET_PDEATHSIG = 1
_libc = ctypes.CDLL(None, use_errno=True)


def _die_with_parent():
    """Runs in the child before exec: its own process group, killed when the test process dies."""
    os.setsid()
    _libc.prctl(_PR_SET_PDEATHSIG, signal.SIGKILL)


def wait_for(predicate, timeout, what):
    """Polls predicate until it returns a true value, which is returned; fails after timeout s."""
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError(f"timed out after {timeout:.0f} s waiting for {what}")
        time.sleep(0.1)


class Session:
    """One isolated user with a private X server and a copy of the program."""

    def __init__(self, italian=False, options=None, tray=True, bin_dir=BIN_DIR, lang_dir=LANG_DIR):
        if not bin_dir:
            raise RuntimeError("KESTROVA_BIN_DIR is not set")
        self.bin_dir = bin_dir
        self.lang_dir = lang_dir
        self.root = tempfile.mkdtemp(prefix="kestrova-e2e-")
        self._processes = []
        self._logs = []
        self._ciphers = {}
        try:
            self._make_folders(italian, options)
            self.env = self._environment()
            self._start_display()
            if tray:
                self._start_tray()
        except BaseException:
            print(self.diagnostics(), file=sys.stderr, flush=True)
            self.close()
            raise

    # --- set-up -------------------------------------------------------------------------------

    def _make_folders(self, italian, options):
        self.home = os.path.join(self.root, "home")
        self.config = os.path.join(self.root, "config")
        self.runtime = os.path.join(self.root, "runtime")
        self.program_folder = os.path.join(self.root, "program")
        self.data = os.path.join(self.root, "data")
        for folder in (self.home, self.config, self.runtime, self.program_folder, self.data):
            os.mkdir(folder, 0o700)
        # The program with its companion files (word list, command-line tool, ...).
        for name in os.listdir(self.bin_dir):
            source = os.path.join(self.bin_dir, name)
            if os.path.isfile(source) and name not in NOT_COMPANIONS:
                shutil.copy2(source, self.program_folder)
        self.program = os.path.join(self.program_folder, "kestrova")
        self.cli_program = os.path.join(self.program_folder, "kestrova-cli")
        if italian:
            shutil.copy2(os.path.join(self.lang_dir, MARKER_LIBRARY), self.program_folder)
        if options:
            # The settings of a copy in a folder of its own: kestrovaplus.ini beside it.
            lines = ["[Options]"] + [f"{key}={value}" for key, value in options.items()]
            with open(os.path.join(self.program_folder, "kestrovaplus.ini"), "w", newline="\r\n") as ini:
                ini.write("\n".join(lines) + "\n")

    def _environment(self):
        env = {key: value for key, value in os.environ.items()
               if not key.startswith(("XDG_", "QT_", "WAYLAND_", "XAUTHORITY", "DBUS_SESSION"))}
        env.update(HOME=self.home, XDG_CONFIG_HOME=self.config, XDG_RUNTIME_DIR=self.runtime,
                   QT_QPA_PLATFORM="xcb", LANG="C.UTF-8", LC_ALL="C.UTF-8")
        env.pop("DISPLAY", None)
        return env

    def _log_file(self, name):
        path = os.path.join(self.root, name + ".log")
        if path not in self._logs:
            self._logs.append(path)
        return open(path, "ab")

    def spawn(self, command, name, **kwargs):
        """Starts command in this session; its output goes to <name>.log, shown on a failure."""
        with self._log_file(name) as output:
            process = subprocess.Popen(command, env=self.env, cwd=self.data, stdin=subprocess.DEVNULL,
                                       stdout=output, stderr=subprocess.STDOUT,
                                       preexec_fn=_die_with_parent, **kwargs)
        self._processes.append(process)
        return process

    def _start_display(self):
        self._start_x_server()

    def _start_x_server(self):
        # Xvfb chooses a free display number and writes it to the pipe once it accepts clients.
        read_end, write_end = os.pipe()
        try:
            self.spawn(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x1024x24",
                         "-nolisten", "tcp", "-noreset"], "xvfb", pass_fds=(write_end,))
            os.close(write_end)
            write_end = -1
            # It writes the number and the line end separately: read up to the line end, or the
            # server fails writing into a closed pipe.
            deadline = time.monotonic() + WINDOW_TIMEOUT
            received = b""
            while not received.endswith(b"\n"):
                ready, _, _ = select.select([read_end], [], [], max(0, deadline - time.monotonic()))
                chunk = os.read(read_end, 64) if ready else b""
                if not chunk:
                    break
                received += chunk
            number = received.decode().strip()
        finally:
            os.close(read_end)
            if write_end >= 0:
                os.close(write_end)
        if not number.isdigit():
            raise RuntimeError("Xvfb did not start")
        self.env["DISPLAY"] = ":" + number

    def _start_tray(self):
        self.spawn(["trayer", "--edge", "bottom", "--align", "right", "--height", "24"], "trayer")
        wait_for(lambda: self.windows("^panel$"), WINDOW_TIMEOUT, "the tray host")

    # --- programs -----------------------------------------------------------------------------

    def cli(self, *arguments, passphrase="", check=True):
        """Runs kestrova-cli of this copy; the passphrase is its first line of input."""
        result = subprocess.run([self.cli_program, *arguments], env=self.env, cwd=self.data,
                                input=(passphrase + "\n").encode(), capture_output=True, timeout=60)
        if check and result.returncode != 0:
            raise AssertionError(f"kestrova-cli {' '.join(arguments)} ended with {result.returncode}: "
                                 f"{result.stderr.decode(errors='replace')}")
        return result

    def make_repository(self, name, passphrase, cipher="tripledes", entries=()):
        """A repository made with kestrova-cli; entries are (name, {option: value}) pairs."""
        path = os.path.join(self.data, name)
        self._ciphers[path] = cipher
        self.cli("--cipher", cipher, "create", path, passphrase=passphrase)
        for entry, values in entries:
            options = [item for key, value in values.items() for item in (f"--{key}", value)]
            self.cli("--cipher", cipher, "add", path, entry, *options, passphrase=passphrase)
        return path

    def event_log(self, repository, passphrase):
        """The lines of the repository's event log, read with kestrova-cli (which logs in first)."""
        cipher = self._ciphers.get(repository, "tripledes")
        output = self.cli("--cipher", cipher, "log", repository, passphrase=passphrase).stdout
        return output.decode("utf-8", errors="replace").splitlines()

    def start(self, *arguments):
        """Starts this copy of kestrova with the given arguments."""
        return self.spawn([self.program, *arguments], "kestrova")

    def wait_exit(self, process, timeout=EXIT_TIMEOUT):
        """The exit status of process (0 to 255), once it has ended."""
        try:
            return process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            raise AssertionError(f"the program did not end within {timeout:.0f} s") from None

    # --- the screen ---------------------------------------------------------------------------

    def _x_environment(self):
        """The environment of the X tools (xdotool, import): the one of the session's programs."""
        return self.env

    def _xdotool(self, *arguments, check=True):
        result = subprocess.run(["xdotool", *arguments], env=self._x_environment(), capture_output=True, timeout=30)
        if check and result.returncode != 0:
            raise AssertionError(f"xdotool {' '.join(arguments)}: {result.stderr.decode(errors='replace')}")
        return result.stdout.decode(errors="replace")

    def windows(self, name_pattern, visible=True):
        """Ids of the windows whose title matches the regular expression name_pattern."""
        options = ["--onlyvisible"] if visible else []
        output = self._xdotool("search", *options, "--name", name_pattern, check=False)
        return [int(word) for word in output.split()]

    def wait_window(self, name_pattern, timeout=WINDOW_TIMEOUT):
        """The one visible window titled name_pattern, once it is shown."""
        found = wait_for(lambda: self.windows(name_pattern), timeout, f"a window titled {name_pattern!r}")
        return found[0]

    def wait_no_window(self, name_pattern, timeout=WINDOW_TIMEOUT):
        wait_for(lambda: not self.windows(name_pattern), timeout, f"no visible window titled {name_pattern!r}")

    def window_name(self, window):
        return self._xdotool("getwindowname", str(window)).rstrip("\n")

    def focus(self, window):
        """Gives the keyboard focus to window (there is no window manager to do it)."""
        self._xdotool("windowfocus", "--sync", str(window))

    def type_text(self, window, text):
        """Types text on the real keyboard into window."""
        self.focus(window)
        self._xdotool("type", "--delay", "30", text)

    def key(self, window, *keys):
        """Presses keys (xdotool names: Return, alt+n, ctrl+c) in window."""
        self.focus(window)
        self._xdotool("key", "--delay", "30", *keys)

    def stacking_order(self):
        """The titles of the top-level windows, top-most first."""
        output = subprocess.run(["xwininfo", "-root", "-children"], env=self.env, capture_output=True,
                                timeout=30).stdout.decode(errors="replace")
        return re.findall(r'^\s+0x[0-9a-f]+ "([^"]*)"', output, re.MULTILINE)

    def clipboard(self):
        """The text on the clipboard, read by a real clipboard reader ("" when nobody offers one)."""
        result = subprocess.run(["xclip", "-o", "-selection", "clipboard"], env=self.env,
                                capture_output=True, timeout=10)
        return result.stdout.decode("utf-8", errors="replace")

    def set_clipboard(self, text):
        """Puts text on the clipboard, offered by an xclip of this session (as another program)."""
        with self._log_file("xclip") as output:
            process = subprocess.Popen(["xclip", "-quiet", "-selection", "clipboard", "-i"], env=self.env,
                                       stdin=subprocess.PIPE, stdout=output, stderr=subprocess.STDOUT,
                                       preexec_fn=_die_with_parent)
        self._processes.append(process)
        process.stdin.write(text.encode())
        process.stdin.close()
        wait_for(lambda: self.clipboard() == text, WINDOW_TIMEOUT, "the text on the clipboard")

    def paste_target(self):
        """A small X program of this session that pastes the clipboard on Ctrl+V (PasteTarget)."""
        return PasteTarget(self)

    def screenshot(self, path, window=None):
        target = str(window) if window else "root"
        subprocess.run(["import", "-window", target, path], env=self._x_environment(), check=True, timeout=60)

    # --- end ----------------------------------------------------------------------------------

    def diagnostics(self):
        """What the programs printed and which windows were shown, for a failure report."""
        lines = []
        try:
            lines.append("visible windows: " + ", ".join(
                repr(self.window_name(window)) for window in self.windows(".")))
        except Exception as error:  # the X server may be gone
            lines.append(f"visible windows: unknown ({error})")
        for path in self._logs:
            with open(path, "rb") as log:
                text = log.read().decode(errors="replace").strip()
            if text:
                lines.append(f"--- {os.path.basename(path)}:\n{text}")
        return "\n".join(lines)

    def close(self):
        for process in reversed(self._processes):
            if process.poll() is None:
                try:
                    os.killpg(process.pid, signal.SIGTERM)
                except ProcessLookupError:
                    pass
        for process in reversed(self._processes):
            try:
                process.wait(timeout=5)
            except subprocess.TimeoutExpired:
                os.killpg(process.pid, signal.SIGKILL)
                process.wait(timeout=5)
        self._processes.clear()
        shutil.rmtree(self.root, ignore_errors=True)


class PasteTarget:
    """The user's paste: a window of another program (paste_target.py) that holds the input focus
    and reads the clipboard when Ctrl+V is pressed in it, as a text field does."""

    SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "paste_target.py")

    def __init__(self, session):
        self._session = session
        self._output = os.path.join(session.root, "paste-target.out")
        with open(self._output, "wb") as output, session._log_file("paste-target") as errors:
            process = subprocess.Popen([sys.executable, self.SCRIPT], env=session.env, cwd=session.data,
                                       stdin=subprocess.DEVNULL, stdout=output, stderr=errors,
                                       preexec_fn=_die_with_parent)
        session._processes.append(process)
        self.window = session.wait_window("^Paste target$")
        wait_for(lambda: "ready" in self._lines(), WINDOW_TIMEOUT, "the paste target")

    def _lines(self):
        with open(self._output, "rb") as output:
            return output.read().decode("ascii").splitlines()

    def paste(self):
        """What one Ctrl+V received: the text ("" for an empty one), or None when it was refused."""
        count = len(self._lines())
        self._session.key(self.window, "ctrl+v")
        wait_for(lambda: len(self._lines()) > count, WINDOW_TIMEOUT, "the paste")
        line = self._lines()[count]
        if line == "refused":
            return None
        return line[len("text "):].encode("ascii").decode("unicode_escape")


class SessionTestCase(unittest.TestCase):
    """A test case that opens sessions with self.session(...) and reports their state on failure."""

    def setUp(self):
        self._sessions = []

    def session(self, **arguments):
        session = Session(**arguments)
        self._sessions.append(session)
        return session

    def wayland_session(self, headless=False, **arguments):
        session = (HeadlessWaylandSession if headless else WaylandSession)(**arguments)
        self._sessions.append(session)
        return session

    def tearDown(self):
        result = self._outcome.result if self._outcome is not None else None
        failed = result is not None and any(test is self for test, _ in result.failures + result.errors)
        for session in self._sessions:
            if failed:
                self._report(session)
            session.close()

    def _report(self, session):
        print(f"\n=== {self.id()}\n{session.diagnostics()}", flush=True)
        if ARTIFACTS:
            os.makedirs(ARTIFACTS, exist_ok=True)
            path = os.path.join(ARTIFACTS, self.id().split(".")[-1] + ".png")
            try:
                session.screenshot(path)
                print(f"screen saved to {path}", flush=True)
            except Exception as error:
                print(f"no screenshot: {error}", flush=True)

    def assertLogHolds(self, session, repository, passphrase, message, timeout=WINDOW_TIMEOUT):
        """Waits until the repository's event log holds a line "[time stamp] " + message."""
        wait_for(lambda: log_holds(session.event_log(repository, passphrase), message),
                 timeout, f"the event-log line {message!r}")


class WaylandSession(Session):
    """A user of a Wayland-only desktop: a Wayland compositor (weston), no DISPLAY, no
    QT_QPA_PLATFORM (Qt chooses its platform itself) and no tray.

    weston draws into a window of the session's private X server, which gives it a seat: the
    keyboard of that X server (xdotool) is the seat's keyboard, and weston hands the keys to the
    Wayland window it has activated, the newest. (weston's headless backend has no seat, so nothing
    could be typed there; HeadlessWaylandSession is for what needs no input.) The program itself gets no DISPLAY. weston runs with its
    debugging interface, which lists the windows on screen (its scene graph) with the process that
    shows them. weston accepts root when XDG_RUNTIME_DIR is a folder of its user with mode 0700,
    as the session's runtime folder is."""

    SOCKET = "kestrova-e2e"
    _TOPLEVEL = re.compile(r"PID (\d+), surface ID \d+, top-level window '([^']*)'")

    def __init__(self, **arguments):
        super().__init__(tray=False, **arguments)

    def _environment(self):
        env = super()._environment()
        env.pop("QT_QPA_PLATFORM")
        return env

    def _start_display(self):
        self._start_x_server()
        self.spawn(["weston", "--backend=x11-backend.so", "--use-pixman", f"--socket={self.SOCKET}",
                    "--idle-time=0", "--debug"], "weston")
        socket = os.path.join(self.runtime, self.SOCKET)
        wait_for(lambda: os.path.exists(socket), WINDOW_TIMEOUT, "the Wayland compositor")
        self.x_display = self.env.pop("DISPLAY")
        self.env["WAYLAND_DISPLAY"] = self.SOCKET
        # The X server's keyboard goes to weston's window.
        self.compositor_window = int(wait_for(
            lambda: self._xdotool("search", "--onlyvisible", "--class", "^Weston Compositor$", check=False).split(),
            WINDOW_TIMEOUT, "the compositor's window")[0])
        super().focus(self.compositor_window)

    def _x_environment(self):
        # The programs have no DISPLAY; the X server is weston's.
        return {**self.env, "DISPLAY": self.x_display}

    def toplevels(self):
        """(process id, title) of each top-level window the compositor shows."""
        result = subprocess.run(["weston-debug", "scene-graph"], env=self.env, capture_output=True, timeout=30)
        text = result.stdout.decode(errors="replace")
        return [(int(pid), title) for pid, title in self._TOPLEVEL.findall(text)]

    def windows(self, name_pattern, visible=True):
        """The titles of the shown top-level windows that match name_pattern (a Wayland client
        has no window ids; the compositor lists only the windows on screen). A screenshot of the
        X server shows what weston shows."""
        return [title for _, title in self.toplevels() if re.search(name_pattern, title)]

    def window_name(self, window):
        return window

    def focus(self, window):
        """The keyboard goes to the window weston activated last; the X server's focus stays on
        weston's window."""
        super().focus(self.compositor_window)


class HeadlessWaylandSession(WaylandSession):
    """A Wayland compositor with no screen and no seat (weston's headless backend) and no X server
    at all: what a program can be checked for there is that it starts, shows its windows and
    stays up; nothing can be typed into it."""

    def _start_display(self):
        self.spawn(["weston", "--backend=headless-backend.so", f"--socket={self.SOCKET}", "--idle-time=0",
                    "--debug"], "weston")
        socket = os.path.join(self.runtime, self.SOCKET)
        wait_for(lambda: os.path.exists(socket), WINDOW_TIMEOUT, "the Wayland compositor")
        self.env["WAYLAND_DISPLAY"] = self.SOCKET

    def focus(self, window):
        raise RuntimeError("a headless compositor has no seat to focus")

    def screenshot(self, path, window=None):
        raise RuntimeError("a headless compositor has no screen to picture")


def log_holds(lines, message):
    """Whether one of the event-log lines is "[time stamp] " + message, byte for byte."""
    pattern = re.compile(r"\[[^\]]*\] " + re.escape(message))
    return any(pattern.fullmatch(line) for line in lines)

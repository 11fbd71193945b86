"""Where the tests of the installation find it: the tree that `cmake --install` wrote under
KESTROVA_INSTALL_ROOT (a DESTDIR in the build folder) for the prefix KESTROVA_INSTALL_PREFIX."""

import os
import subprocess

ROOT = os.environ.get("KESTROVA_INSTALL_ROOT", "")
PREFIX = os.environ.get("KESTROVA_INSTALL_PREFIX", "/usr")
VERSION = os.environ.get("KESTROVA_VERSION", "")
PROGRAMS = ("kestrova", "kestrova-cli", "kestrova-dozi")


def installed(path):
    """The installed file of a path below the prefix (bin/kestrova, share/kestrova/pwddict)."""
    if not ROOT:
        raise RuntimeError("KESTROVA_INSTALL_ROOT is not set")
    return os.path.join(ROOT + PREFIX, path)


def user_environment(home):
    """A user with nothing but a home, a configuration folder and no display."""
    env = {key: value for key, value in os.environ.items()
           if not key.startswith(("XDG_", "QT_", "WAYLAND_", "DISPLAY", "XAUTHORITY"))}
    env.update(HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"), LANG="C.UTF-8", LC_ALL="C.UTF-8")
    return env


def run(command, env, input_text="", cwd=None):
    return subprocess.run(command, env=env, cwd=cwd, input=input_text.encode(), capture_output=True, timeout=60)

#!/usr/bin/python3
"""The Debian package that scripts/package makes from the build: its control data (name, version,
run-time dependencies found by dpkg-shlibdeps and the listed ones), its files, and lintian's
verdict (no error)."""

import glob
import os
import re
import subprocess
import sys
import unittest

BUILD_DIR = os.environ.get("KESTROVA_BUILD_DIR", "")
SOURCE_DIR = os.environ.get("KESTROVA_SOURCE_DIR", "")
VERSION = os.environ.get("KESTROVA_VERSION", "")


def output(command):
    result = subprocess.run(command, capture_output=True, timeout=600)
    if result.returncode != 0:
        raise AssertionError(f"{' '.join(command)} ended with {result.returncode}: "
                             f"{result.stdout.decode(errors='replace')}{result.stderr.decode(errors='replace')}")
    return result.stdout.decode(errors="replace")


class PackageTest(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        for old in glob.glob(os.path.join(BUILD_DIR, "kestrova_*.deb")):
            os.remove(old)
        printed = output([os.path.join(SOURCE_DIR, "scripts", "package"), BUILD_DIR]).strip().splitlines()
        cls.deb = printed[-1]
        arch = output(["dpkg", "--print-architecture"]).strip()
        assert cls.deb == os.path.join(BUILD_DIR, f"kestrova_{VERSION}_{arch}.deb"), cls.deb

    def field(self, name):
        return output(["dpkg-deb", "--field", self.deb, name]).strip()

    def test_control_data_names_the_libraries_and_the_run_time_programs(self):
        info = output(["dpkg-deb", "--info", self.deb])
        self.assertIn(" Package: kestrova\n", info)
        self.assertEqual(self.field("Version"), VERSION)
        depends = [alternative.strip() for alternative in self.field("Depends").split(",")]
        names = {re.match(r"[a-z0-9.+-]+", item).group(0) for item in depends}
        # From dpkg-shlibdeps: the libraries the programs link ...
        for library in ("libc6", "libqt6widgets6", "libqt6network6", "libsodium23"):
            self.assertIn(library, names, depends)
        # Crypto++ is linked from its static archive: nothing of it is needed at run time.
        self.assertFalse(any(name.startswith("libcrypto++") for name in names), depends)
        # ... and what the program starts or loads at run time.
        for package in ("xdg-utils", "qt6-qpa-plugins", "fonts-dejavu-core"):
            self.assertIn(package, names, depends)

    def test_contents_are_the_installation_under_usr(self):
        paths = set()
        for line in output(["dpkg-deb", "--contents", self.deb]).splitlines():
            owner, path = line.split()[1], line.split()[5]
            self.assertEqual(owner, "root/root", line)
            paths.add(path.lstrip("."))
        for path in ("/usr/bin/kestrova", "/usr/bin/kestrova-cli", "/usr/bin/kestrova-dozi",
                     "/usr/share/kestrova/pwddict", "/usr/share/applications/kestrova.desktop",
                     "/usr/share/mime/packages/kestrova.xml", "/usr/share/man/man1/kestrova-cli.1.gz",
                     "/usr/share/icons/hicolor/256x256/apps/kestrova.png",
                     "/usr/share/icons/hicolor/scalable/apps/kestrova.svg", "/usr/share/doc/kestrova/copyright"):
            self.assertIn(path, paths)
        self.assertFalse([path for path in paths if not path.startswith("/usr/")], "files outside /usr")

    def test_lintian_finds_no_error(self):
        result = subprocess.run(["lintian", "--tag-display-limit", "0", self.deb], capture_output=True, timeout=600)
        report = result.stdout.decode(errors="replace") + result.stderr.decode(errors="replace")
        print(report, file=sys.stderr)
        errors = [line for line in report.splitlines() if line.startswith("E:")]
        self.assertEqual(errors, [], report)


if __name__ == "__main__":
    unittest.main()

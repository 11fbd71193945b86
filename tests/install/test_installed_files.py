#!/usr/bin/python3
"""The installed copy that `cmake --install` writes: its files are where a desktop looks for them,
valid for the tools that read them, and its programs run from there as an installed copy (per-user
settings, data files from the data folder, English until the Italian library is beside them)."""

import os
import re
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from installed_copy import PROGRAMS, VERSION, installed, run, user_environment  # noqa: E402

PASSPHRASE = "installed copy 7"
MARKER_LIBRARY = "libKestrovaDoziITA.so"
ICON_SIZES = (16, 22, 24, 32, 48, 64, 128, 256)
# The desktop icons of the installation: the program's and the repository file type's.
ICONS = ("apps/kestrova", "mimetypes/application-x-kestrova-repository")
# How far a rendering of a scalable icon may be from the PNG of the same size (ImageMagick's
# normalised RMSE): anti-aliasing stays far below it, another badge or colour far above.
SAME_PICTURE = 0.01


class InstalledFilesTest(unittest.TestCase):

    def setUp(self):
        self.home = tempfile.TemporaryDirectory(prefix="kestrova-installed-")
        self.env = user_environment(self.home.name)

    def tearDown(self):
        self.home.cleanup()

    def cli(self, *arguments, input_text=PASSPHRASE + "\n"):
        result = run([installed("bin/kestrova-cli"), *arguments], self.env, input_text, cwd=self.home.name)
        self.assertEqual(result.returncode, 0, f"kestrova-cli {' '.join(arguments)}: {result.stderr.decode()}")
        return result.stdout.decode()

    def test_every_file_is_where_a_desktop_looks_for_it(self):
        expected = [f"bin/{program}" for program in PROGRAMS] + [
            "share/kestrova/pwddict",
            "share/kestrova/Kestrova.html",
            "share/kestrova/extension/chromium/manifest.json",
            "share/kestrova/extension/firefox/manifest.json",
            "share/kestrova/extension/kestrova-dozi-firefox.zip",
            "share/applications/kestrova.desktop",
            "share/mime/packages/kestrova.xml",
            "share/metainfo/io.github.tolvanesoft.Kestrova.metainfo.xml",
            "share/man/man1/kestrova.1.gz",
            "share/man/man1/kestrova-cli.1.gz",
            "share/bash-completion/completions/kestrova-cli",
            "share/doc/kestrova/copyright",
        ] + [f"share/icons/hicolor/{size}x{size}/{icon}.png" for icon in ICONS for size in ICON_SIZES] + [
            f"share/icons/hicolor/scalable/{icon}.svg" for icon in ICONS]
        missing = [path for path in expected if not os.path.isfile(installed(path))]
        self.assertEqual(missing, [])
        for program in PROGRAMS:
            self.assertTrue(os.access(installed(f"bin/{program}"), os.X_OK), program)

    def test_the_italian_library_is_installed_but_not_beside_the_programs(self):
        libraries = [os.path.join(folder, name) for folder, _, names in os.walk(installed("lib")) for name in names]
        self.assertEqual([os.path.basename(path) for path in libraries], [MARKER_LIBRARY], libraries)
        self.assertEqual(os.path.basename(os.path.dirname(libraries[0])), "kestrova")
        self.assertFalse(os.path.exists(installed(f"bin/{MARKER_LIBRARY}")))
        # So the installed tool speaks English: its usage error is the English one.
        result = run([installed("bin/kestrova-cli"), "no-such-command"], self.env)
        self.assertIn(b"unknown command", result.stderr)

    def test_both_programs_print_the_project_version_without_a_display(self):
        self.assertRegex(VERSION, r"^\d+\.\d+\.\d+$")
        for program in ("kestrova", "kestrova-cli"):
            result = run([installed(f"bin/{program}"), "--version"], self.env)
            self.assertEqual((result.returncode, result.stdout.decode()), (0, f"{program} {VERSION}\n"),
                             result.stderr.decode())

    def test_the_installed_tool_makes_and_lists_a_repository_with_per_user_settings(self):
        repository = os.path.join(self.home.name, "Family.kvf")
        self.cli("create", repository)
        self.cli("add", repository, "Mail", "--username", "ann", "--password", "pw1")
        self.assertEqual(self.cli("ls", repository), "Mail\n")
        # An installed copy keeps its settings per user, never in its programs' folder, even when
        # it could write there (root and /usr/bin).
        self.assertTrue(os.path.isfile(os.path.join(self.home.name, ".config/TolvaneSoft/Kestrova.conf")))
        self.assertFalse(os.path.exists(installed("bin/kestrovaplus.ini")))

    def test_the_installed_tool_reads_the_word_list_of_its_data_folder(self):
        self.assertFalse(os.path.exists(installed("bin/pwddict")))
        word = self.cli("generate", "--mnemonic", "English", "--length", "6", "--type", "letters", input_text="")
        self.assertRegex(word, r"^\S{6}\n$")

    def test_the_desktop_files_pass_their_validators(self):
        for command in (
                ["desktop-file-validate", installed("share/applications/kestrova.desktop")],
                ["appstreamcli", "validate", "--no-net",
                 installed("share/metainfo/io.github.tolvanesoft.Kestrova.metainfo.xml")],
                ["xmllint", "--noout", installed("share/mime/packages/kestrova.xml")]):
            with self.subTest(command[0]):
                result = run(command, self.env)
                self.assertEqual(result.returncode, 0, result.stdout.decode() + result.stderr.decode())
                # desktop-file-validate exits 0 on warnings too: only its hints are let through.
                problems = [line for line in result.stdout.decode().splitlines()
                            if ": error:" in line or ": warning:" in line]
                self.assertEqual(problems, [])

    def test_the_scalable_icons_draw_the_pictures_of_the_png_sizes(self):
        for icon in ICONS:
            scalable = installed(f"share/icons/hicolor/scalable/{icon}.svg")
            result = run(["xmllint", "--noout", scalable], self.env)
            self.assertEqual((result.returncode, result.stderr.decode()), (0, ""), icon)
            for size in ICON_SIZES:
                with self.subTest(icon=icon, size=size):
                    rendered = os.path.join(self.home.name, f"{size}.png")
                    result = run(["rsvg-convert", "-w", str(size), "-h", str(size), scalable, "-o", rendered],
                                 self.env)
                    self.assertEqual(result.returncode, 0, result.stderr.decode())
                    # compare prints "RMSE (normalised RMSE)" and exits 1 when the pictures differ.
                    result = run(["/usr/bin/compare", "-metric", "RMSE", rendered,
                                  installed(f"share/icons/hicolor/{size}x{size}/{icon}.png"), "null:"], self.env)
                    self.assertIn(result.returncode, (0, 1), result.stderr.decode())
                    distance = float(re.search(r"\(([0-9.e+-]+)\)", result.stderr.decode()).group(1))
                    self.assertLess(distance, SAME_PICTURE)

    def test_the_manual_pages_format_without_warnings(self):
        for page in ("kestrova.1.gz", "kestrova-cli.1.gz", "kestrova-dozi.1.gz"):
            with self.subTest(page):
                env = dict(self.env, MANWIDTH="80")
                result = run(["man", "--warnings", "-E", "UTF-8", "-l", installed(f"share/man/man1/{page}")], env)
                self.assertEqual(result.returncode, 0, result.stderr.decode())
                self.assertEqual(result.stderr.decode(), "")
                self.assertIn("SYNOPSIS", result.stdout.decode())

    def test_bash_completion_offers_commands_options_values_and_repositories(self):
        for name in ("Family.kvf", "key.pkf", "notes.txt"):
            open(os.path.join(self.home.name, name), "w").close()
        cases = [
            (["tree-"], "tree-move tree-delete"),
            (["--c"], "--cipher"),
            (["--cipher", ""], "aes tripledes"),
            (["--cipher", "aes", "add", ""], "Family.kvf"),
            (["add", "Family.kvf", "Mail", "--u"], "--username --url"),
            (["--passkey", ""], "key.pkf"),
            (["export", "Family.kvf", "--format", ""], "model csv xml"),
            (["generate", "--mnemonic", ""], "English Espanol Italiano"),
            (["generate", "--t"], "--type"),
        ]
        script = ['source /usr/share/bash-completion/bash_completion',
                  f'source {installed("share/bash-completion/completions/kestrova-cli")}']
        for words, _ in cases:
            quoted = " ".join(f"'{word}'" for word in ["kestrova-cli", *words])
            script.append(f'COMP_WORDS=({quoted}); COMP_CWORD={len(words)}; COMP_LINE="${{COMP_WORDS[*]}}"; '
                          'COMP_POINT=${#COMP_LINE}; COMPREPLY=(); '
                          '_kestrova_cli kestrova-cli "${COMP_WORDS[-1]}" "${COMP_WORDS[-2]}"; '
                          'echo "${COMPREPLY[*]}"')
        result = run(["bash", "-c", "\n".join(script)], self.env, cwd=self.home.name)
        self.assertEqual(result.stderr.decode(), "")
        offered = result.stdout.decode().splitlines()
        for (words, expected), line in zip(cases, offered):
            with self.subTest(" ".join(words)):
                self.assertEqual(sorted(line.split()), sorted(expected.split()))
        self.assertEqual(len(offered), len(cases))

    def test_the_desktop_entry_opens_repositories_with_the_installed_program(self):
        with open(installed("share/applications/kestrova.desktop"), encoding="utf-8") as entry:
            lines = set(entry.read().splitlines())
        for line in ("Exec=kestrova %f", "Icon=kestrova", "Categories=Utility;Security;Qt;",
                     "MimeType=application/x-kestrova-repository;"):
            self.assertIn(line, lines)
        with open(installed("share/mime/packages/kestrova.xml"), encoding="utf-8") as mime:
            text = mime.read()
        self.assertIn('type="application/x-kestrova-repository"', text)
        self.assertIn('<glob pattern="*.kvf"/>', text)


if __name__ == "__main__":
    unittest.main()

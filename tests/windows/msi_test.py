#!/usr/bin/python3
"""Kelvaro's MSI as a Windows user meets it, under Wine: installed with
msiexec for the user without a question, its files (the window and the
command line), Start-menu entries and
entry in the list of installed programs (name, version) in place, the
installed kelvaro-cli.exe giving a golden row's password, and, once removed
with msiexec, nothing of it left: no file, folder, shortcut or registry key.
Also the MSI's own tables: a per-user install, the icon for the list of
installed programs, the version from project().

    msi_test.py path/to/wine-run.sh WINEPREFIX path/to/source path/to/build
"""
import glob
import os
import re
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from commit import source_commit  # noqa: E402 (tests/commit.py, the commit a build names)

WINE_RUN = PREFIX = SOURCE = BUILD = None


def step(text):
    # Each step named as it starts: should one stall, the log says which,
    # before CTest's time for the whole test runs out.
    print(f"[msi_test] {text}", file=sys.stderr, flush=True)


def wine(*args, stdin=b""):
    step("wine " + " ".join(str(a) for a in args))
    return subprocess.run([WINE_RUN, PREFIX, *args], input=stdin, capture_output=True, timeout=90)


def msi_table(msi, table):
    # In a folder of its own: msiinfo writes a table's binary streams (the icon) there.
    with tempfile.TemporaryDirectory() as folder:
        out = subprocess.run(["msiinfo", "export", os.path.abspath(msi), table], capture_output=True, text=True,
                             check=True, cwd=folder).stdout
    return [line.split("\t") for line in out.splitlines()[3:]]


class MsiTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.TemporaryDirectory()
        step("scripts/package-windows.sh --no-build")
        subprocess.run(["bash", os.path.join(SOURCE, "scripts", "package-windows.sh"), "--no-build", "--build-dir",
                        BUILD, "--out", cls.folder.name], check=True, capture_output=True, cwd=SOURCE, timeout=90)
        cls.msi = glob.glob(os.path.join(cls.folder.name, "*.msi"))[0]
        with open(os.path.join(SOURCE, "CMakeLists.txt"), encoding="utf-8") as f:
            cls.version = re.search(r"project\(Kelvaro VERSION (\S+)", f.read()).group(1)
        cls.product = dict(msi_table(cls.msi, "Property"))["ProductCode"]

    @classmethod
    def tearDownClass(cls):
        cls.folder.cleanup()

    def leftovers(self):
        # Walked without following links: Wine links the user's Documents,
        # Desktop and the like to $HOME, which may hold anything (this
        # checkout and its Wine prefixes, as root on a new machine: a glob
        # through the links never ended).
        users = os.path.join(PREFIX, "drive_c", "users")
        files = [os.path.join(folder, name) for folder, folders, names in os.walk(users)
                 for name in folders + names if "Kelvaro" in os.path.join(folder, name)]
        keys = [k for k in ("HKCU\\Software\\Kelvaro",
                            f"HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\{self.product}")
                if wine("reg", "query", k).returncode == 0]
        return files, keys

    def test_tables(self):
        properties = dict(msi_table(self.msi, "Property"))
        self.assertEqual(properties["ProductVersion"], self.version)
        self.assertEqual(properties["ARPPRODUCTICON"], "kelvaro.ico")
        # The commit it was built from, shown with it in the list of installed programs.
        self.assertEqual(properties["ARPCOMMENTS"], "Built from commit " + source_commit(SOURCE))
        self.assertNotIn("ALLUSERS", properties)  # for the user, no administrator asked for
        self.assertIn("kelvaro.ico", [row[0] for row in msi_table(self.msi, "Icon")])

    def test_install_run_remove(self):
        self.assertEqual(self.leftovers(), ([], []), "a Kelvaro is installed in the test prefix already")
        result = wine("msiexec", "/i", self.msi, "/qn")
        self.assertEqual(result.returncode, 0, result.stderr)
        home = glob.glob(os.path.join(PREFIX, "drive_c", "users", "*", "AppData"))[0]
        installed = os.path.join(home, "Local", "Programs", "Kelvaro")
        menu = os.path.join(home, "Roaming", "Microsoft", "Windows", "Start Menu", "Programs", "Kelvaro")
        try:
            self.assertLessEqual({"kelvaro.exe", "kelvaro-cli.exe", "README.txt", "LICENSE.txt"},
                                 set(os.listdir(installed)))
            self.assertLessEqual({"Kelvaro.lnk", "Kelvaro command line.lnk", "Kelvaro README.lnk"},
                                 set(os.listdir(menu)))
            entry = wine("reg", "query",
                         f"HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\{self.product}")
            self.assertRegex(entry.stdout.decode(errors="replace"), r"DisplayName\s+REG_SZ\s+Kelvaro\r?\n")
            self.assertRegex(entry.stdout.decode(errors="replace"), rf"DisplayVersion\s+REG_SZ\s+{self.version}")
            run = wine(os.path.join(installed, "kelvaro-cli.exe"), "image", stdin=b"abc\r\n12345\r\n")
            self.assertEqual((run.returncode, run.stdout), (0, b"OCaWkicy\n"), run.stderr)
        finally:
            result = wine("msiexec", "/x", self.msi, "/qn")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(self.leftovers(), ([], []))


if __name__ == "__main__":
    WINE_RUN, PREFIX, SOURCE, BUILD = sys.argv[1:5]
    unittest.main(argv=[sys.argv[0], "-v"])

#!/usr/bin/python3
"""kelvaro-cli.exe at a Windows console: under Wine in a tmux pane, as a user
at a keyboard. The keywords are typed and never shown, the password is
right (whatever the console's code page), and the console's input mode is
as it was after every way out: Enter, Ctrl+C, the end of input (Ctrl+Z,
Enter), a refused Keyword1 (which ends it before Keyword2 is asked for). Ctrl+Break takes Ctrl+C's path in kelvaro-cli, but Wine delivers no
Ctrl+Break (a terminal has no such key, and GenerateConsoleCtrlEvent does not
reach the program), so it is not tested here. console_probe.exe runs kelvaro-cli.exe on the pane's
console and reports the mode it finds afterwards, and the exit status.

    console_test.py path/to/wine-run.sh WINEPREFIX path/to/kelvaro-cli.exe path/to/console_probe.exe
"""
import itertools
import os
import shlex
import subprocess
import sys
import tempfile
import time
import unittest

WINE_RUN = PREFIX = CLI = PROBE = None
DEADLINE = 60  # seconds an expected effect may take on a loaded machine
SESSIONS = itertools.count()

KEYWORD1 = "パスワード"
KEYWORD2 = "777"
PASSWORD = "OKXhCSbF"
CONTROL_C_EXIT = "c000013a"  # STATUS_CONTROL_C_EXIT, Windows' usual status after Ctrl+C


class Pane:
    """A tmux server of its own, with one pane running the probe."""

    def __init__(self, mode="wait"):
        self.socket = f"kelvaro-console-test-{os.getpid()}-{next(SESSIONS)}"
        self.folder = tempfile.TemporaryDirectory()
        self.report = os.path.join(self.folder.name, "report")
        report = "Z:" + self.report.replace("/", "\\")  # the Unix root is Wine's drive Z:
        command = " ".join(shlex.quote(a) for a in
                           ["env", "LANG=C.UTF-8", WINE_RUN, PREFIX, PROBE, report, mode, CLI, "image"])
        self.tmux("new-session", "-d", "-s", "cli", "-x", "150", "-y", "40", command)
        self.tmux("set-option", "-t", "cli", "remain-on-exit", "on")

    def tmux(self, *args):
        return subprocess.run(["tmux", "-L", self.socket, *args], capture_output=True, text=True, check=True).stdout

    def screen(self):
        return self.tmux("capture-pane", "-p", "-t", "cli")

    def wait_report(self):
        """The probe's report, once kelvaro-cli has ended; and the screen."""
        deadline = time.monotonic() + DEADLINE
        while True:
            if os.path.exists(self.report):
                with open(self.report) as f:
                    report = f.read()
                if "exit" in report and report.endswith("\n"):
                    return report, self.screen()
            if time.monotonic() > deadline:
                raise AssertionError(f"kelvaro-cli did not end; the console shows:\n{self.screen()}")
            time.sleep(0.05)

    def wait(self, text):
        deadline = time.monotonic() + DEADLINE
        while text not in (shown := self.screen()):
            if time.monotonic() > deadline:
                raise AssertionError(f"the console never showed {text!r}; it shows:\n{shown}")
            time.sleep(0.05)
        return shown

    def type(self, text):
        self.tmux("send-keys", "-t", "cli", "-l", text)

    def key(self, name):
        self.tmux("send-keys", "-t", "cli", name)

    def close(self):
        subprocess.run(["tmux", "-L", self.socket, "kill-server"], capture_output=True)
        self.folder.cleanup()


class ConsoleTest(unittest.TestCase):
    def setUp(self):
        self.pane = None

    def tearDown(self):
        if self.pane:
            self.pane.close()

    def start(self, mode="wait"):
        self.pane = Pane(mode)
        self.pane.wait("Keyword1:")
        return self.pane

    def finish(self, status):
        report, shown = self.pane.wait_report()
        self.assertEqual(report, f"probe: mode back\nprobe: exit {status}\n", shown)
        return shown

    def test_keywords_typed_without_echo(self):
        for mode in ("wait", "wait932"):
            with self.subTest(mode=mode):
                pane = self.start(mode)
                pane.type(KEYWORD1)
                pane.key("Enter")
                shown = pane.wait("Keyword2 (a number):")
                self.assertNotIn(KEYWORD1, shown)
                pane.type(KEYWORD2)
                pane.key("Enter")
                self.finish("0")
                shown = pane.wait(PASSWORD)
                self.assertNotIn(KEYWORD1, shown)
                self.assertNotIn(KEYWORD2, shown)
                pane.close()
                self.pane = None

    def test_ctrl_c_puts_the_mode_back(self):
        for at in ("Keyword1", "Keyword2"):
            with self.subTest(at=at):
                pane = self.start()
                if at == "Keyword2":
                    pane.type("Zq7")
                    pane.key("Enter")
                    pane.wait("Keyword2 (a number):")
                pane.type("123")
                pane.key("C-c")
                shown = self.finish(CONTROL_C_EXIT)
                self.assertNotIn("Zq7", shown)
                self.assertNotIn("123", shown)
                self.assertNotIn(PASSWORD, shown)
                pane.close()
                self.pane = None

    def test_refused_keyword1_ends_before_keyword2(self):
        # As at a Linux terminal (tests/cli/terminal_test.py): the line is
        # read to its end and refused, and Keyword2 is never asked for.
        too_long = "Keyword1 is too long: character {} passes its limit of 32 bytes in code page 932"
        for name, mode, typed, message in (
                ("a character code page 932 lacks", "wait", "Zq7\u00e9",
                 "Keyword1: character 4 has no code in code page 932"),
                ("33 bytes", "wait", "Zq7" + "a" * 30, too_long.format(33)),
                ("33 bytes in code page 932 at a Japanese console", "wait932", "Zq7" + "パスワード" * 3,
                 too_long.format(18))):
            with self.subTest(name):
                pane = self.start(mode)
                try:
                    pane.type(typed)
                    pane.key("Enter")
                    self.finish("1")
                    shown = pane.wait("kelvaro-cli: " + message)
                    self.assertNotIn("Keyword2", shown)
                    self.assertNotIn("Zq7", shown)
                finally:
                    pane.close()
                    self.pane = None

    def test_end_of_input_puts_the_mode_back(self):
        # Ctrl+Z and Enter, typed into the console by the probe: Wine's
        # console drops a terminal's Ctrl+Z.
        self.pane = Pane("eof")
        self.finish("1")
        self.pane.wait("kelvaro-cli: end of input before the end of Keyword1")


if __name__ == "__main__":
    WINE_RUN, PREFIX, CLI, PROBE = sys.argv[1:5]
    unittest.main(argv=[sys.argv[0], "-v"])

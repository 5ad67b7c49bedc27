#!/usr/bin/python3
"""kelvaro-cli on a terminal, driven through a pseudo-terminal as a user at a
keyboard: the prompts show on the terminal, the keywords do not echo, the
password alone goes to standard output, and the terminal is as it was after
every way out, Ctrl+C included.

    terminal_test.py path/to/kelvaro-cli
"""
import fcntl
import os
import select
import signal
import subprocess
import sys
import tempfile
import termios
import time
import unittest

CLI = None
DEADLINE = 30  # seconds an expected effect may take on a loaded machine

KEYWORD1 = "パスワード"
KEYWORD2 = "777"
PASSWORD = b"OKXhCSbF\n"


class Session:
    """kelvaro-cli image in a new session whose controlling terminal is a
    fresh pseudo-terminal; standard output is a pipe, standard input and
    standard error are the terminal."""

    def __init__(self, args=("image",), mode=None, env=None):
        self.master, self.slave = os.openpty()
        if mode:  # the terminal's settings before the program starts, as a user's stty leaves them
            attributes = termios.tcgetattr(self.slave)
            mode(attributes)
            termios.tcsetattr(self.slave, termios.TCSANOW, attributes)
        self.before = termios.tcgetattr(self.slave)
        self.stty_before = self.stty()
        out_read, out_write = os.pipe()
        self.pid = os.fork()
        if self.pid == 0:
            try:
                os.setsid()
                fcntl.ioctl(self.slave, termios.TIOCSCTTY, 0)
                os.dup2(self.slave, 0)
                os.dup2(out_write, 1)
                os.dup2(self.slave, 2)
                os.execve(CLI, [CLI, *args], {**os.environ, "LC_ALL": "C.UTF-8", **(env or {})})
            finally:
                os._exit(127)
        os.close(out_write)
        self.stdout_fd = out_read
        self.screen = b""
        self.status = None

    def stty(self):
        return subprocess.run(["stty", "-a"], stdin=self.slave, capture_output=True, text=True, check=True).stdout

    def read_screen(self, timeout):
        ready, _, _ = select.select([self.master], [], [], timeout)
        if ready:
            try:
                self.screen += os.read(self.master, 4096)
            except OSError:
                pass

    def wait_screen(self, text, count=1):
        """Waits until the terminal has shown `text` `count` times."""
        deadline = time.monotonic() + DEADLINE
        while self.screen.count(text.encode()) < count:
            if time.monotonic() > deadline:
                raise AssertionError(f"the terminal never showed {text!r} ({count}x); it shows {self.screen!r}")
            self.read_screen(0.1)

    def type(self, text):
        os.write(self.master, text.encode())

    def echo_is_off(self):
        return not termios.tcgetattr(self.slave)[3] & termios.ECHO

    def wait_exit(self):
        deadline = time.monotonic() + DEADLINE
        while self.status is None:
            pid, status = os.waitpid(self.pid, os.WNOHANG)
            if pid:
                self.status = status
            elif time.monotonic() > deadline:
                os.kill(self.pid, signal.SIGKILL)
                raise AssertionError("kelvaro-cli did not exit")
            self.read_screen(0.05)
        self.read_screen(0)
        out = b""
        while chunk := os.read(self.stdout_fd, 4096):
            out += chunk
        return out

    def close(self):
        if self.status is None:
            os.kill(self.pid, signal.SIGKILL)
            os.waitpid(self.pid, 0)
        for fd in (self.master, self.slave, self.stdout_fd):
            os.close(fd)


class TerminalTest(unittest.TestCase):
    def setUp(self):
        self.session = None

    def tearDown(self):
        if self.session:
            self.session.close()

    def start(self, args=("image",), mode=None, env=None):
        self.session = Session(args, mode, env)
        return self.session

    def assert_terminal_restored(self, s):
        self.assertEqual(termios.tcgetattr(s.slave), s.before)
        self.assertEqual(s.stty(), s.stty_before)

    def test_prompts_without_echo(self):
        s = self.start()
        s.wait_screen("Keyword1: ")
        self.assertTrue(s.echo_is_off(), "echo is on while Keyword1 is asked for")
        s.type(KEYWORD1 + "\r")  # Enter sends CR; the terminal makes it LF
        s.wait_screen("Keyword2 (a number): ")
        self.assertTrue(s.echo_is_off(), "echo is on while Keyword2 is asked for")
        s.type(KEYWORD2 + "\r")
        out = s.wait_exit()
        self.assertTrue(os.WIFEXITED(s.status) and os.WEXITSTATUS(s.status) == 0, s.screen)
        self.assertEqual(out, PASSWORD)
        self.assertNotIn(KEYWORD1.encode(), s.screen)
        self.assertNotIn(KEYWORD2.encode(), s.screen)
        self.assertNotIn(PASSWORD.strip(), s.screen)
        self.assert_terminal_restored(s)

    def test_signal_at_a_prompt_ends_with_the_terminal_restored(self):
        # name, how many keywords are entered first, what is done at the next prompt, the signal expected
        cases = [
            ("Ctrl+C at Keyword1", 0, lambda s: s.type("Zq7\x03"), signal.SIGINT),
            ("Ctrl+C at Keyword2", 1, lambda s: s.type("Zq7\x03"), signal.SIGINT),
            ("Ctrl+\\ at Keyword2", 1, lambda s: s.type("\x1c"), signal.SIGQUIT),
            ("kill at Keyword1", 0, lambda s: os.kill(s.pid, signal.SIGTERM), signal.SIGTERM),
            ("hang-up at Keyword2", 1, lambda s: os.kill(s.pid, signal.SIGHUP), signal.SIGHUP),
        ]
        for name, entered, act, expected in cases:
            with self.subTest(name):
                s = self.start()
                s.wait_screen("Keyword1: ")
                if entered:
                    s.type("Zq7first\r")
                    s.wait_screen("Keyword2 (a number): ")
                act(s)
                out = s.wait_exit()
                self.assertTrue(os.WIFSIGNALED(s.status), f"status {s.status:#x}, screen {s.screen!r}")
                self.assertEqual(os.WTERMSIG(s.status), expected)
                self.assertEqual(out, b"")
                self.assertNotIn(b"Zq7", s.screen)
                self.assert_terminal_restored(s)
                s.close()
                self.session = None

    def test_stop_signal_asks_again(self):
        # The child leads its own session, so a stop cannot take effect (its
        # process group is orphaned); the keyword is asked for again, echo off.
        s = self.start()
        s.wait_screen("Keyword1: ")
        s.type("Zq7")
        os.kill(s.pid, signal.SIGTSTP)
        s.wait_screen("Keyword1: ", 2)
        self.assertTrue(s.echo_is_off())
        s.type(KEYWORD1 + "\r" + KEYWORD2 + "\r")
        out = s.wait_exit()
        self.assertEqual(out, PASSWORD)
        self.assert_terminal_restored(s)

    def test_end_of_input_and_bad_input_restore_the_terminal(self):
        # name, what is typed, the message
        cases = [
            ("Ctrl+D at Keyword1", "\x04", b"end of input before the end of Keyword1"),
            ("Ctrl+D at Keyword2", KEYWORD1 + "\r\x04", b"end of input before the end of Keyword2"),
            ("a character code page 932 lacks", "Zq7\u00e9\r1\r", b"Keyword1: character 4 has no code in code page 932"),
            ("an over-long line", "Zq7" + "a" * 1100 + "\r", b"Keyword1 is too long: over 1024 bytes"),
        ]
        for name, typed, message in cases:
            with self.subTest(name):
                s = self.start()
                s.wait_screen("Keyword1: ")
                s.type(typed)
                out = s.wait_exit()
                self.assertTrue(os.WIFEXITED(s.status) and os.WEXITSTATUS(s.status) == 1, s.screen)
                self.assertEqual(out, b"")
                self.assertIn(message, s.screen)
                self.assertNotIn(b"Zq7", s.screen)
                self.assert_terminal_restored(s)
                s.close()
                self.session = None

    def test_what_was_typed_is_read_in_any_terminal_mode(self):
        """Settings that would change the line typed (stty's names) are set
        for the reading: the password is the one of the same keywords piped
        in, and the terminal is put back with them."""
        extproc, iutf8 = 0o200000, 0o40000  # Linux's EXTPROC and IUTF8, which Python's termios does not name

        def lflag(bit):
            return lambda a: a.__setitem__(3, a[3] | bit)

        def iflag(bit, on=True):
            return lambda a: a.__setitem__(0, a[0] | bit if on else a[0] & ~bit)

        def cc(index, char):
            return lambda a: a[6].__setitem__(index, char.encode())

        # name, the mode, Keyword1 as typed (Enter ends it), Keyword1 as piped in
        cases = [
            ("extproc", lflag(extproc), "hello", "hello"),
            ("iuclc", iflag(termios.IUCLC), "HELLO", "HELLO"),
            ("eof a", cc(termios.VEOF, "a"), "banana", "banana"),
            ("eol n", cc(termios.VEOL, "n"), "banana", "banana"),
            ("erase x", cc(termios.VERASE, "x"), "xylophone", "xylophone"),
            ("erase x, DEL still erases", cc(termios.VERASE, "x"), "box\x7f\x7fat", "bat"),
            ("kill k", cc(termios.VKILL, "k"), "kiwi", "kiwi"),
            ("lnext l", cc(termios.VLNEXT, "l"), "hello", "hello"),
            ("werase w", cc(termios.VWERASE, "w"), "two words", "two words"),
            ("rprnt r", cc(termios.VREPRINT, "r"), "rare", "rare"),
            ("intr i", cc(termios.VINTR, "i"), "idiom", "idiom"),
            ("-iutf8, erase after é", iflag(iutf8, on=False), "hé\x7fllo", "hllo"),
        ]
        for name, mode, typed, piped in cases:
            with self.subTest(name):
                expected = subprocess.run([CLI, "image"], input=f"{piped}\n123\n".encode(), capture_output=True,
                                          env={**os.environ, "LC_ALL": "C.UTF-8"}, timeout=DEADLINE)
                self.assertEqual(expected.returncode, 0, expected.stderr)
                s = self.start(mode=mode)
                s.wait_screen("Keyword1: ")
                s.type(typed + "\r")
                s.wait_screen("Keyword2 (a number): ")
                s.type("123\r")
                out = s.wait_exit()
                self.assertTrue(os.WIFEXITED(s.status) and os.WEXITSTATUS(s.status) == 0, s.screen)
                self.assertEqual(out, expected.stdout)
                self.assert_terminal_restored(s)
                s.close()
                self.session = None

    def test_refused_keyword1_ends_before_keyword2(self):
        # A converter folder searched first that hides code page 932: the
        # converter is opened for the first character that is not ASCII.
        gconv = tempfile.TemporaryDirectory()
        self.addCleanup(gconv.cleanup)
        with open(os.path.join(gconv.name, "gconv-modules"), "w") as f:
            f.write("module CP932// INTERNAL MISSING 1\nmodule INTERNAL CP932// MISSING 1\n")
        for name, typed, message, env in (
                ("a character code page 932 lacks", "Zq7\u00e9", b"Keyword1: character 4 has no code in code page 932",
                 None),
                ("33 bytes", "Zq7" + "a" * 30, b"Keyword1 is too long: character 33 passes its limit of 32 bytes", None),
                ("no code page 932 in the C library", "Zq7" + KEYWORD1,
                 b"the C library cannot convert to code page 932 (CP932)", {"GCONV_PATH": gconv.name})):
            with self.subTest(name):
                s = self.start(env=env)
                s.wait_screen("Keyword1: ")
                s.type(typed + "\r")
                out = s.wait_exit()
                self.assertTrue(os.WIFEXITED(s.status) and os.WEXITSTATUS(s.status) == 1, s.screen)
                self.assertEqual(out, b"")
                self.assertIn(message, s.screen)
                self.assertNotIn(b"Keyword2", s.screen)
                self.assertNotIn(b"Zq7", s.screen)
                self.assert_terminal_restored(s)
                s.close()
                self.session = None


if __name__ == "__main__":
    CLI = sys.argv[1]
    unittest.main(argv=[sys.argv[0], "-v"])

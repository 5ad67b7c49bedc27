#!/usr/bin/python3
"""kelvaro-cli at its prompt inside an interactive bash with job control, on a
pseudo-terminal, as a user meets it: Ctrl+Z, &, fg and kill -SIG from
elsewhere behave as in a terminal window. After every way out the terminal's
settings (stty -a, as the shell sees them) are as before, and nothing typed
at the prompt reaches the shell.

    job_control_test.py path/to/kelvaro-cli path/to/tcattr_failure.so
"""
import fcntl
import os
import re
import select
import signal
import struct
import tempfile
import sys
import termios
import time
import unittest

CLI = SHIM = None
DEADLINE = float(os.environ.get("KELVARO_TEST_DEADLINE", 60))  # seconds an effect may take on a loaded machine

KEYWORD1 = "パスワード"
KEYWORD2 = "777"
PASSWORD = "OKXhCSbF"
PROMPT = "kelvaro-test$ "
SECRET = "Zq7secret"  # typed at a prompt and never to be seen again


class Shell:
    """An interactive bash leading its own session on a fresh pseudo-terminal."""

    def __init__(self, folder):
        self.master, slave = os.openpty()
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 50, 200, 0, 0))
        env = {
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": folder, "TERM": "dumb",
            "LC_ALL": "C.UTF-8", "PS1": PROMPT, "HISTFILE": "/dev/null", "CLI": CLI, "SHIM": SHIM or "",
            # The sanitizer builds: the fault signals sent below take their
            # usual effect, as in a plain build.
            # (verify_asan_link_order: the preloaded library comes first.)
            "ASAN_OPTIONS": ":".join(filter(None, [os.environ.get("ASAN_OPTIONS"),
                                                   "handle_segv=0:handle_sigbus=0:handle_sigfpe=0:handle_sigill=0:"
                                                   "handle_abort=0:verify_asan_link_order=0"])),
            **{k: v for k, v in os.environ.items() if k in ("UBSAN_OPTIONS", "LSAN_OPTIONS")},
        }
        self.pid = os.fork()
        if self.pid == 0:
            try:
                os.close(self.master)
                # Python ignores these; a shell started from a terminal does not.
                for number in (signal.SIGPIPE, signal.SIGXFSZ):
                    signal.signal(number, signal.SIG_DFL)
                os.setsid()
                fcntl.ioctl(slave, termios.TIOCSCTTY, 0)
                for fd in (0, 1, 2):
                    os.dup2(slave, fd)
                os.execve("/bin/bash", ["bash", "--norc", "--noprofile", "-i"], env)
            finally:
                os._exit(127)
        os.close(slave)
        self.screen = b""
        self.wait_for(re.escape(PROMPT))

    def read(self, timeout):
        ready, _, _ = select.select([self.master], [], [], timeout)
        if ready:
            try:
                self.screen += os.read(self.master, 65536)
            except OSError:
                pass

    def wait_for(self, text, since=0):
        """Waits until the screen shows `text` (a regular expression) after
        offset `since`; returns the offset just past it."""
        deadline = time.monotonic() + DEADLINE
        pattern = re.compile(text.encode() if isinstance(text, str) else text)
        while True:
            found = pattern.search(self.screen, since)
            if found:
                return found.end()
            if time.monotonic() > deadline:
                raise AssertionError(f"the terminal never showed {text!r}; after {since} it shows "
                                     f"{self.screen[since:]!r}")
            self.read(0.1)

    def wait_until(self, condition, what):
        deadline = time.monotonic() + DEADLINE
        while not condition():
            if time.monotonic() > deadline:
                raise AssertionError(f"{what} did not happen; the screen shows {self.screen[-2000:]!r}")
            self.read(0.05)

    def type(self, text):
        os.write(self.master, text.encode())

    def command(self, line):
        """Types a command line and Enter; returns the screen offset before it."""
        since = len(self.screen)
        self.type(line + "\r")
        return since

    def run(self, line):
        """Runs a command to its end; returns what it printed."""
        # $status keeps the status of the command before, for `line`.
        since = self.command(f"status=$?; echo \"<begin $((1+1))>\"; {line}; echo \"<done $((40+2))>\"")
        begin = self.wait_for(r"<begin 2>\r?\n", since)
        end = self.wait_for(r"<done 42>\r?\n", begin)
        self.wait_for(re.escape(PROMPT), end)
        out = self.screen[begin:end].decode(errors="replace")
        return out[:out.rindex("<done 42>")]

    def stty(self):
        # Without the shell's notes on its jobs, which come when they come.
        lines = self.run("stty -a").splitlines()
        return "\n".join(l for l in lines if l.strip() and not re.match(r"\[\d+\]", l))

    def cli_pid(self):
        """The kelvaro-cli process started by this shell, once there is one."""
        found = []

        def started():
            for entry in os.listdir("/proc"):
                if entry.isdigit():
                    try:
                        with open(f"/proc/{entry}/stat") as f:
                            fields = f.read().rsplit(")", 1)[1].split()
                        with open(f"/proc/{entry}/comm") as f:
                            comm = f.read().strip()
                    except OSError:
                        continue
                    if int(fields[1]) == self.pid and comm == "kelvaro-cli":
                        found.append(int(entry))
                        return True
            return False

        self.wait_until(started, "kelvaro-cli starting")
        return found[0]

    def state(self, pid):
        try:
            with open(f"/proc/{pid}/stat") as f:
                return f.read().rsplit(")", 1)[1].split()[0]
        except OSError:
            return "gone"

    def close(self):
        try:
            os.kill(self.pid, signal.SIGKILL)
            os.waitpid(self.pid, 0)
        except OSError:
            pass
        os.close(self.master)


class JobControlTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.shell = None
        self.fresh_shell()

    def fresh_shell(self):
        """A new shell for each case, so that no case meets another's leftovers."""
        if self.shell:
            self.shell.close()
        self.shell = Shell(self.folder.name)
        self.before = self.shell.stty()

    def tearDown(self):
        self.shell.close()
        self.folder.cleanup()

    def assert_shell_clean(self, since):
        """The terminal is as before, and the shell's next line holds only
        what is typed for it."""
        s = self.shell
        self.assertEqual(s.stty(), self.before)
        after = s.command("echo next-$((6*7))")
        s.wait_for(r"\nnext-42\r?\n", after)
        self.assertNotIn(SECRET.encode(), s.screen[since:])
        self.assertNotIn(b"LEAKED", s.screen[since:].replace(b"echo LEAKED", b""))
        self.assertNotIn(b"command not found", s.screen[since:])

    def start_at_prompt(self):
        s = self.shell
        since = s.command('"$CLI" image')
        s.wait_for("Keyword1: ", since)
        return since, s.cli_pid()

    def test_signal_at_a_prompt(self):
        # Signals that end the program: it ends by the signal, the terminal
        # is put back and what was typed is dropped.
        ending = ["TERM", "INT", "QUIT", "HUP", "ALRM", "USR1", "USR2", "PIPE", "XCPU", "XFSZ", "VTALRM",
                  "PROF", "IO", "PWR", "SYS", "TRAP", "ABRT", "SEGV", "BUS", "FPE", "ILL"]
        numbers = [(name, getattr(signal, "SIG" + name)) for name in ending]
        numbers += [("RTMIN", signal.SIGRTMIN), ("RTMIN+7", signal.SIGRTMIN + 7), ("RTMAX", signal.SIGRTMAX)]
        for name, number in numbers:
            for at in ("Keyword1", "Keyword2"):
                with self.subTest(signal=name, at=at):
                    self.fresh_shell()
                    s = self.shell
                    since, pid = self.start_at_prompt()
                    if at == "Keyword2":
                        s.type("first\r")
                        s.wait_for("Keyword2 \\(a number\\): ", since)
                    s.type(SECRET)  # no Enter
                    os.kill(pid, number)
                    s.wait_until(lambda: s.state(pid) in ("gone", "Z"), "the end of kelvaro-cli")
                    s.wait_for(re.escape(PROMPT), since)
                    self.assertEqual(s.run("echo status=$status").strip(), f"status={128 + number}")
                    self.assert_shell_clean(since)

    def test_stop_and_continue(self):
        # Ctrl+Z typed, and stop signals sent from elsewhere: the job stops
        # with the terminal put back; fg asks for the same keyword again.
        for name, stop in [("Ctrl+Z", lambda s, pid: s.type("\x1a")),
                           ("kill -TSTP", lambda s, pid: os.kill(pid, signal.SIGTSTP)),
                           ("kill -TTOU", lambda s, pid: os.kill(pid, signal.SIGTTOU)),
                           ("kill -TTIN", lambda s, pid: os.kill(pid, signal.SIGTTIN)),
                           ("kill -STOP", lambda s, pid: os.kill(pid, signal.SIGSTOP))]:
            for at in ("Keyword1", "Keyword2"):
                with self.subTest(stop=name, at=at):
                    self.fresh_shell()
                    s = self.shell
                    since, pid = self.start_at_prompt()
                    if at == "Keyword2":
                        s.type(KEYWORD1 + "\r")
                        s.wait_for("Keyword2 \\(a number\\): ", since)
                    # SIGSTOP cannot be caught, so what is typed before it
                    # stays for the shell, the one exception with SIGKILL;
                    # after it, fg still gets the prompt back in its mode.
                    if name != "kill -STOP":
                        s.type(SECRET)
                    stop(s, pid)
                    s.wait_until(lambda: s.state(pid) == "T", "the stop of kelvaro-cli")
                    stopped = s.wait_for(r"Stopped", since)
                    s.wait_for(re.escape(PROMPT), stopped)
                    self.assert_shell_clean(since)
                    resumed = s.command("fg")
                    s.wait_for(at + r"( \(a number\))?: ", resumed)
                    if at == "Keyword1":
                        s.type(KEYWORD1 + "\r")
                        s.wait_for("Keyword2 \\(a number\\): ", resumed)
                    s.type(KEYWORD2 + "\r")
                    end = s.wait_for(PASSWORD + r"\r?\n", resumed)
                    s.wait_for(re.escape(PROMPT), end)
                    self.assertNotIn(KEYWORD1.encode(), s.screen[since:])
                    self.assert_shell_clean(end)

    def test_stray_continue(self):
        # SIGCONT while kelvaro-cli is not stopped: the terminal's mode is
        # never changed (no moment with echo on), the prompt not repeated,
        # and the keyword typed right after is read unseen. The preloaded
        # library logs each tcgetattr and tcsetattr call.
        for at in ("Keyword1", "Keyword2"):
            with self.subTest(at=at):
                self.fresh_shell()
                s = self.shell
                log = os.path.join(self.folder.name, f"calls-{at}")
                since = s.command(f'KELVARO_TEST_LOG={log} LD_PRELOAD="$SHIM" "$CLI" image')
                s.wait_for("Keyword1: ", since)
                pid = s.cli_pid()
                if at == "Keyword2":
                    s.type(KEYWORD1 + "\r")
                    s.wait_for("Keyword2 \\(a number\\): ", since)
                asked = len(s.screen)

                def calls():
                    with open(log) as f:
                        return f.read().split()

                before = calls()
                os.kill(pid, signal.SIGCONT)
                # Seen once the program has looked at the terminal's mode.
                s.wait_until(lambda: len(calls()) > len(before), "a look at the terminal after SIGCONT")
                s.type((KEYWORD1 + "\r" if at == "Keyword1" else "") + KEYWORD2 + "\r")
                end = s.wait_for(PASSWORD + r"\r?\n", since)
                s.wait_for(re.escape(PROMPT), end)
                after = calls()
                # One tcsetattr to set the reading mode, one to put it back.
                self.assertEqual(after.count("tcsetattr"), 2, after)
                self.assertEqual(after[len(before):].count("tcsetattr"), 1, after)
                self.assertNotIn(b"Keyword1: ", s.screen[asked:])
                self.assertNotIn(KEYWORD1.encode(), s.screen[since:])
                self.assertNotIn(KEYWORD2.encode(), s.screen[asked:].replace(PASSWORD.encode(), b""))
                self.assertEqual(s.stty(), self.before)

    def test_background_start(self):
        # Started with &: stopped when it reaches for the terminal, without
        # touching the foreground's settings; fg asks and makes the password.
        s = self.shell
        since = s.command('"$CLI" image &')
        pid = s.cli_pid()
        s.wait_until(lambda: s.state(pid) == "T", "the stop of kelvaro-cli in the background")
        self.assertNotIn(b"Keyword1: ", s.screen[since:])
        # The foreground still echoes: a command typed now shows.
        self.assertEqual(s.stty(), self.before)
        after = s.command("echo typed-$((6*7))")
        s.wait_for(r"echo typed-\$\(\(6\*7\)\)\r?\n", after)
        s.wait_for(r"\ntyped-42\r?\n", after)
        resumed = s.command("fg")
        s.wait_for("Keyword1: ", resumed)
        s.type(KEYWORD1 + "\r")
        s.wait_for("Keyword2 \\(a number\\): ", resumed)
        s.type(KEYWORD2 + "\r")
        end = s.wait_for(PASSWORD + r"\r?\n", resumed)
        s.wait_for(re.escape(PROMPT), end)
        self.assertNotIn(KEYWORD1.encode(), s.screen[since:])
        self.assert_shell_clean(end)

    def test_long_line(self):
        # Far over the line read: refused, and all of it dropped.
        s = self.shell
        since, _ = self.start_at_prompt()
        s.type("a" * 1024 + "echo LEAKED\r")
        s.wait_for("Keyword1 is too long", since)
        s.wait_for(re.escape(PROMPT), since)
        self.assertNotIn(b"a" * 16, s.screen[since:])
        self.assert_shell_clean(since)

    def test_typed_ahead_is_dropped(self):
        # Text typed before the prompt showed (and shown in clear) is no part
        # of Keyword1.
        s = self.shell
        go = os.path.join(self.folder.name, "go")
        os.mkfifo(go)
        # The shell has given the terminal its own mode once the command runs.
        since = s.command(f'echo "<waiting $((2+3))>"; read -r _ < {go}; "$CLI" image')
        s.wait_for("<waiting 5>", since)
        s.type(SECRET)
        s.wait_for(SECRET, since)
        with open(go, "w") as f:
            f.write("\n")
        s.wait_for("Keyword1: ", since)
        s.type(KEYWORD1 + "\r")
        s.wait_for("Keyword2 \\(a number\\): ", since)
        s.type(KEYWORD2 + "\r")
        end = s.wait_for(PASSWORD + r"\r?\n", since)
        s.wait_for(re.escape(PROMPT), end)
        self.assertEqual(s.stty(), self.before)

    def test_terminal_settings_unavailable(self):
        # A terminal whose settings cannot be read or set: refused, never
        # read with echo on.
        for failing, message in [("tcgetattr", "cannot read the terminal's settings"),
                                 ("tcsetattr", "cannot turn echo off on the terminal")]:
            with self.subTest(failing=failing):
                self.fresh_shell()
                s = self.shell
                since = s.command(f'KELVARO_TEST_FAIL={failing} LD_PRELOAD="$SHIM" "$CLI" image; echo "status $?"')
                s.wait_for(message, since)
                s.wait_for(r"status 1\r?\n", since)
                self.assertNotIn(b"Keyword1: ", s.screen[since:])
                self.assertEqual(s.stty(), self.before)

    def test_terminal_that_keeps_a_setting(self):
        # A terminal that takes the reading mode but silently keeps a setting
        # that would change the keyword typed: refused, naming the setting,
        # before any prompt, and the terminal put back as it was.
        for keep, stty, named in [("iuclc", "iuclc", "iuclc"), ("extproc", "extproc", "extproc"),
                                  ("erase", "erase a", "erase"), ("iutf8", "-iutf8", "-iutf8")]:
            with self.subTest(keep=keep):
                self.fresh_shell()
                s = self.shell
                log = os.path.join(self.folder.name, f"calls-{keep}")
                since = s.command(f'saved=$(stty -g); stty {stty}; before=$(stty -g); '
                                  f'KELVARO_TEST_KEEP={keep} KELVARO_TEST_LOG={log} LD_PRELOAD="$SHIM" "$CLI" image; '
                                  f'echo "status $?"; [ "$(stty -g)" = "$before" ] && echo "same mode $((40+2))"; '
                                  f'stty "$saved"')
                s.wait_for(re.escape("kelvaro-cli: the terminal's settings would change the keyword typed and cannot "
                                     f"be set for the reading ({named}): no keyword is read"), since)
                end = s.wait_for(r"status 1\r?\n", since)
                # The shell's own mode back before anything more is typed.
                s.wait_for(re.escape(PROMPT), s.wait_for(r"same mode 42\r?\n", end))
                self.assertNotIn(b"Keyword1: ", s.screen[since:])
                # The shim was in the program: it set the mode and put it back.
                with open(log) as f:
                    self.assertEqual(f.read().count("tcsetattr"), 2)
                self.assertEqual(s.stty(), self.before)


if __name__ == "__main__":
    CLI, SHIM = sys.argv[1], sys.argv[2]
    unittest.main(argv=[sys.argv[0], "-v", *sys.argv[3:]])

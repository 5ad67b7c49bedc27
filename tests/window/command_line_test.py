"""kelvaro's command line as a user meets it, on the real binary: --help and
--version print and end without a window, with or without a display; an
unknown option or an argument is a usage error (exit 2) named on standard
error; without a display the program says so in one line and ends with 1,
not with Qt's abort; Qt's own options still work.

    command_line_test.py <kelvaro>    (inside tests/run-in-x.sh, for the X cases)
"""
import os
import signal
import subprocess
import sys
import tempfile
import unittest

KELVARO = None
DEADLINE_S = 120  # generous: only a failure waits this long

# No display of any kind, and no session type that would change Qt's choice.
NO_DISPLAY = {k: v for k, v in os.environ.items()
              if k not in ("DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET", "XDG_SESSION_TYPE", "QT_QPA_PLATFORM")}


def run(args, env):
    return subprocess.run([KELVARO, *args], env=env, capture_output=True, text=True, timeout=DEADLINE_S)


def unused_x_display():
    """A display number nothing listens on."""
    for n in range(500, 600):
        if not os.path.exists(f"/tmp/.X11-unix/X{n}") and not os.path.exists(f"/tmp/.X{n}-lock"):
            return f":{n}"
    raise RuntimeError("no unused X display number")


class HelpAndVersion(unittest.TestCase):
    def test_print_and_exit_0_with_and_without_a_display(self):
        displays = {"no display": NO_DISPLAY, "unreachable display": dict(NO_DISPLAY, DISPLAY=unused_x_display())}
        if os.environ.get("DISPLAY"):
            displays["a display"] = dict(os.environ)
        for where, env in displays.items():
            for args, expected in ((["--help"], "Usage: kelvaro "), (["-h"], "Usage: kelvaro "),
                                   (["--version"], "kelvaro 1.00\n"),
                                   (["-style", "fusion", "--version"], "kelvaro 1.00\n")):
                with self.subTest(where=where, args=args):
                    # A window would keep it running past the deadline.
                    done = run(args, env)
                    self.assertEqual(done.returncode, 0, done.stderr)
                    self.assertTrue(done.stdout.startswith(expected), done.stdout)
                    self.assertEqual(done.stderr, "")
        self.assertEqual(run(["--version"], NO_DISPLAY).stdout, "kelvaro 1.00\n")
        self.assertIn("--version", run(["--help"], NO_DISPLAY).stdout)


class UsageErrors(unittest.TestCase):
    def test_named_on_standard_error_with_exit_2(self):
        cases = [
            (["--bogus"], "unknown option '--bogus'"),
            (["-x"], "unknown option '-x'"),
            (["--helpme"], "unknown option '--helpme'"),
            (["-platformx", "xcb"], "unknown option '-platformx'"),
            (["-style", "fusion", "--bogus"], "unknown option '--bogus'"),
            (["-platform"], "option '-platform' needs a value"),
            (["hello"], "unexpected argument 1"),
            (["-reverse", "hello"], "unexpected argument 2"),
            (["-"], "unexpected argument 1"),
        ]
        for args, message in cases:
            for where, env in (("no display", NO_DISPLAY), ("a display", dict(os.environ))):
                with self.subTest(args=args, where=where):
                    done = run(args, env)
                    self.assertEqual(done.returncode, 2, done.stderr)
                    self.assertEqual(done.stdout, "")
                    lines = done.stderr.splitlines()
                    self.assertTrue(lines[0].startswith("kelvaro: " + message), lines[0])
                    self.assertEqual(lines[-1], "Try 'kelvaro --help' for more information.")
        # An argument is never repeated: it may be a keyword typed in the wrong place.
        self.assertNotIn("hello", run(["hello"], NO_DISPLAY).stderr)


class NoDisplay(unittest.TestCase):
    def assert_one_line_exit_1(self, done, *named):
        self.assertEqual(done.returncode, 1, f"status {done.returncode}: {done.stderr}")  # not the abort's -6
        self.assertEqual(done.stdout, "")
        lines = done.stderr.splitlines()
        self.assertEqual(len(lines), 1, done.stderr)
        self.assertTrue(lines[0].startswith("kelvaro: no window can open: "), lines[0])
        self.assertIn("graphical session", lines[0])
        self.assertNotIn("einstall", lines[0])
        for name in named:
            self.assertIn(name, lines[0])

    def test_said_in_one_line_with_exit_1(self):
        x = unused_x_display()
        runtime = tempfile.mkdtemp()
        cases = [
            ("nothing set", NO_DISPLAY, [], ("DISPLAY", "WAYLAND_DISPLAY")),
            ("unreachable X display", dict(NO_DISPLAY, DISPLAY=x), [], (f"'{x}'",)),
            ("unreachable -display", NO_DISPLAY, ["-display", x], (f"'{x}'",)),
            ("-platform xcb without a display", NO_DISPLAY, ["-platform", "xcb"], ("DISPLAY",)),
            ("unreachable Wayland display", dict(NO_DISPLAY, WAYLAND_DISPLAY="wayland-77", XDG_RUNTIME_DIR=runtime,
                                                 QT_QPA_PLATFORM="wayland"), [], ("'wayland-77'",)),
            ("Wayland only, Qt asked for X11", dict(NO_DISPLAY, WAYLAND_DISPLAY="wayland-77",
                                                    XDG_RUNTIME_DIR=runtime), [], ("QT_QPA_PLATFORM=wayland",)),
        ]
        try:
            for name, env, args, named in cases:
                with self.subTest(name):
                    self.assert_one_line_exit_1(run(args, env), *named)
        finally:
            os.rmdir(runtime)


class QtFailsAfterTheCheck(unittest.TestCase):
    def test_no_abort_and_no_advice_to_reinstall(self):
        # A Wayland display that answers, but Qt finds no Wayland plugin in
        # the path it is told to look in, and there is no X display to fall
        # back on: Qt's own start fails after the program's check passed.
        import socket
        runtime = tempfile.mkdtemp()
        listener = socket.socket(socket.AF_UNIX)
        try:
            listener.bind(os.path.join(runtime, "wayland-7"))
            listener.listen(5)
            env = dict(NO_DISPLAY, XDG_RUNTIME_DIR=runtime, WAYLAND_DISPLAY="wayland-7",
                       QT_QPA_PLATFORM_PLUGIN_PATH=runtime)
            done = run(["-platform", "wayland"], env)
        finally:
            listener.close()
            os.unlink(os.path.join(runtime, "wayland-7"))
            os.rmdir(runtime)
        self.assertEqual(done.returncode, 1, f"status {done.returncode}: {done.stderr}")
        last = done.stderr.splitlines()[-1]
        self.assertTrue(last.startswith("kelvaro: no window can open: "), last)
        self.assertIn("graphical session", last)
        self.assertNotIn("einstall", done.stderr)


def wait_for_window(name):
    """The X window id of a visible window of that name, waiting for it to map."""
    found = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name", f"^{name}$"],
                           capture_output=True, text=True, timeout=DEADLINE_S)
    return found.stdout.split()[0]


@unittest.skipUnless(os.environ.get("DISPLAY"), "needs an X server (tests/run-in-x.sh)")
class QtOptions(unittest.TestCase):
    def test_x11_options_open_the_window(self):
        # The display comes from -display alone: the environment names none.
        for args in (["-platform", "xcb", "-display", os.environ["DISPLAY"], "-style", "fusion", "-reverse"],
                     ["--platform", "xcb", "--display", os.environ["DISPLAY"], "-style=windows"]):
            with self.subTest(args=args):
                program = subprocess.Popen([KELVARO, *args], env=NO_DISPLAY, stderr=subprocess.PIPE, text=True)
                try:
                    window = wait_for_window("Kelvaro")
                    subprocess.run(["xdotool", "windowactivate", "--sync", window], check=True, timeout=DEADLINE_S)
                    subprocess.run(["xdotool", "key", "--clearmodifiers", "alt+q"], check=True, timeout=DEADLINE_S)
                    self.assertEqual(program.wait(timeout=DEADLINE_S), 0, program.stderr.read())
                finally:
                    if program.poll() is None:
                        program.kill()
                        program.wait()
                    program.stderr.close()

    def test_offscreen_needs_no_display(self):
        # Qt's offscreen platform (for tests and tools) shows the window
        # nowhere; its backing store log line says the window was shown.
        env = dict(NO_DISPLAY, QT_LOGGING_RULES="qt.qpa.backingstore.debug=true")
        program = subprocess.Popen([KELVARO, "-platform", "offscreen"], env=env, stderr=subprocess.PIPE, text=True)
        try:
            seen = []
            for line in program.stderr:
                seen.append(line)
                if line.startswith("qt.qpa.backingstore"):
                    break
            self.assertTrue(seen and seen[-1].startswith("qt.qpa.backingstore"), "".join(seen))
            self.assertIsNone(program.poll())
        finally:
            program.send_signal(signal.SIGTERM)
            program.wait(timeout=DEADLINE_S)
            program.stderr.close()


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    KELVARO = sys.argv.pop(1)
    unittest.main(verbosity=2)

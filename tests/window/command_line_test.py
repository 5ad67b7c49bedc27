"""kelvaro's command line as a user meets it, on the real binary: --help and
--version print and end without a window, with or without a display; an
unknown option or an argument is a usage error (exit 2) named on standard
error; without a display the program says so in one line and ends with 1,
not with Qt's abort; Qt's own options still work.

    command_line_test.py <kelvaro>    (inside tests/run-in-x.sh, for the X cases)
"""
import contextlib
import os
import signal
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from commit import source_commit  # noqa: E402 (tests/commit.py, the commit a build names)

KELVARO = None
# What --version says: the version, and the commit of these sources.
VERSION = ("kelvaro 1.00\nbuilt from commit "
           + source_commit(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")) + "\n")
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
                                   (["--version"], VERSION),
                                   (["-style", "fusion", "--version"], VERSION)):
                with self.subTest(where=where, args=args):
                    # A window would keep it running past the deadline.
                    done = run(args, env)
                    self.assertEqual(done.returncode, 0, done.stderr)
                    self.assertTrue(done.stdout.startswith(expected), done.stdout)
                    self.assertEqual(done.stderr, "")
        self.assertEqual(run(["--version"], NO_DISPLAY).stdout, VERSION)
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


class FakeXServer:
    """An X server on 127.0.0.1 that answers the connection setup as told:
    "silent" never answers, "refuse" refuses as a server does without the
    right cookie, "once" accepts the first connection and closes every later
    one, "then silent" accepts the first and never answers a later one. With
    backlog_full, nothing is accepted and the listen queue is filled, so that
    the kernel drops further connection attempts."""

    REFUSAL = b"Authorization required, but no authorization protocol specified\n"

    def __init__(self, mode, backlog_full=False):
        import socket
        import threading
        self.mode = mode
        self.listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        for n in range(150, 250):
            try:
                self.listener.bind(("127.0.0.1", 6000 + n))
                break
            except OSError:
                continue
        else:
            raise RuntimeError("no free X port on 127.0.0.1")
        self.display = f"127.0.0.1:{n}"
        self.fillers = []
        if backlog_full:
            # Linux queues one connection on a backlog of 0; from then on it
            # drops every connection attempt, as a firewall that drops would.
            self.listener.listen(0)
            self.fillers.append(socket.create_connection(("127.0.0.1", 6000 + n), timeout=DEADLINE_S))
            return
        self.listener.listen(16)
        self.connections = []
        self.thread = threading.Thread(target=self.serve, daemon=True)
        self.thread.start()

    def serve(self):
        import struct
        first = True
        while True:
            try:
                connection, _ = self.listener.accept()
            except OSError:
                return
            self.connections.append(connection)
            if self.mode == "silent":
                continue
            if self.mode == "once" and not first:
                connection.close()
                continue
            if self.mode == "then silent" and not first:
                continue
            first = False
            try:
                request = connection.recv(12)
                order = "<" if request[:1] == b"l" else ">"
                name_len, data_len = struct.unpack(order + "HH", request[6:10])
                pad = lambda n: (n + 3) & ~3
                connection.recv(pad(name_len) + pad(data_len))
                if self.mode == "refuse":
                    reason = self.REFUSAL + b"\0" * (pad(len(self.REFUSAL)) - len(self.REFUSAL))
                    connection.sendall(struct.pack(order + "BBHHH", 0, len(self.REFUSAL), 11, 0, len(reason) // 4)
                                       + reason)
                else:  # a setup with one screen (one depth, one visual): enough for the client library
                    body = struct.pack(order + "IIIIHHBBBBBBBB4x", 0, 0x200000, 0x1FFFFF, 0, 0, 65535, 1, 1,
                                       0, 0, 32, 32, 8, 255)
                    body += struct.pack(order + "BBB5x", 24, 32, 32)  # the pixmap format
                    body += struct.pack(order + "IIIIIHHHHHHIBBBB", 0x100, 0x20, 0xFFFFFF, 0, 0, 640, 480, 170, 127,
                                        1, 1, 0x21, 0, 0, 24, 1)  # the screen
                    body += struct.pack(order + "BxH4x", 24, 1)  # its depth
                    body += struct.pack(order + "IBBHIII4x", 0x21, 4, 8, 256, 0xFF0000, 0xFF00, 0xFF)  # TrueColor
                    connection.sendall(struct.pack(order + "BBHHH", 1, 0, 11, 0, len(body) // 4) + body)
            except OSError:
                pass

    def close(self):
        self.listener.close()
        for connection in self.fillers + getattr(self, "connections", []):
            connection.close()


class SilentWayland:
    """A Wayland socket that accepts connections and never answers."""

    def __init__(self):
        import socket
        self.runtime = tempfile.mkdtemp()
        self.listener = socket.socket(socket.AF_UNIX)
        self.listener.bind(os.path.join(self.runtime, "wayland-7"))
        self.listener.listen(16)

    def close(self):
        self.listener.close()
        os.unlink(os.path.join(self.runtime, "wayland-7"))
        os.rmdir(self.runtime)


class FakeWayland:
    """A Wayland compositor on a socket that answers the protocol's round
    trips as told: "once" answers the first connection, offering the globals
    a window needs, and never a later one; "empty" answers every round trip
    and offers nothing; "sync once" answers one wl_display.sync and then
    nothing. With a socket given (a socket pair's end for WAYLAND_SOCKET), it
    serves that one connection; otherwise it listens in a runtime folder of
    its own as wayland-7. `offers` replaces the globals offered."""

    GLOBALS = [b"wl_compositor", b"wl_shm", b"xdg_wm_base", b"wl_seat"]

    def __init__(self, mode, connection=None, offers=None):
        import socket
        import threading
        self.mode = mode
        self.offers = self.GLOBALS if offers is None else offers
        self.answered = 0
        self.runtime = None
        self.connections = []
        if connection is None:
            self.runtime = tempfile.mkdtemp()
            self.listener = socket.socket(socket.AF_UNIX)
            self.listener.bind(os.path.join(self.runtime, "wayland-7"))
            self.listener.listen(16)
            threading.Thread(target=self.accept, daemon=True).start()
        else:
            self.listener = None
            threading.Thread(target=self.serve, args=(connection,), daemon=True).start()

    def accept(self):
        import threading
        while True:
            try:
                connection, _ = self.listener.accept()
            except OSError:
                return
            threading.Thread(target=self.serve, args=(connection,), daemon=True).start()

    def serve(self, connection):
        import struct
        self.connections.append(connection)
        first = self.answered == 0
        self.answered += 1
        answering = self.mode == "empty" or first

        def send(obj, opcode, payload):
            connection.sendall(struct.pack("=IHH", obj, opcode, 8 + len(payload)) + payload)

        try:
            while True:
                header = b""
                while len(header) < 8:
                    chunk = connection.recv(8 - len(header))
                    if not chunk:
                        return
                    header += chunk
                obj, opcode, size = struct.unpack("=IHH", header)
                body = b""
                while len(body) < size - 8:
                    chunk = connection.recv(size - 8 - len(body))
                    if not chunk:
                        return
                    body += chunk
                if not answering or obj != 1:
                    continue
                new_id = struct.unpack("=I", body[:4])[0]
                if opcode == 1 and self.mode != "empty":  # get_registry: the globals
                    for name, interface in enumerate(self.offers, 1):
                        text = interface + b"\0"
                        text += b"\0" * (-len(text) % 4)
                        send(new_id, 0, struct.pack("=II", name, len(interface) + 1) + text + struct.pack("=I", 1))
                elif opcode == 0:  # sync: done, then the callback's number is free again
                    send(new_id, 0, struct.pack("=I", 1))
                    send(1, 1, struct.pack("=I", new_id))
                    if self.mode == "sync once":
                        answering = False
        except OSError:
            pass

    def env(self, **more):
        return dict(NO_DISPLAY, XDG_RUNTIME_DIR=self.runtime, WAYLAND_DISPLAY="wayland-7", **more)

    def close(self):
        if self.listener:
            self.listener.close()
        for connection in self.connections:
            connection.close()
        if self.runtime:
            os.unlink(os.path.join(self.runtime, "wayland-7"))
            os.rmdir(self.runtime)


def has_qt_wayland():
    """Whether Qt's Wayland platform plugin (Debian package qt6-wayland) is installed."""
    plugins = subprocess.run(["qtpaths6", "--query", "QT_INSTALL_PLUGINS"], capture_output=True, text=True).stdout
    folder = os.path.join(plugins.strip(), "platforms")
    return os.path.isdir(folder) and any(name.startswith("libqwayland") for name in os.listdir(folder))


def timed_run(name, args, env, **more):
    """run, with the time to the message printed for the record (not checked)."""
    start = time.monotonic()
    done = subprocess.run([KELVARO, *args], env=env, capture_output=True, text=True, timeout=DEADLINE_S, **more)
    print(f"\n  {name}: {time.monotonic() - start:.2f} s", file=sys.stderr, end="")
    return done


class DisplaysThatGoSilentOrLack(unittest.TestCase):
    """A display that answers the check and then not Qt, a compositor that
    offers nothing a window needs, a WAYLAND_SOCKET of any kind, a screen
    that does not exist: each one line and exit 1, never a wait without end
    nor a crash. Qt's Wayland plugin is needed for the rows where Qt's own
    connection is reached (scripts/deps.sh installs it)."""

    assert_one_line_exit_1 = NoDisplay.assert_one_line_exit_1

    def test_one_line_whatever_the_display_does_after_the_check(self):
        import socket
        self.assertTrue(has_qt_wayland(), "Qt's Wayland plugin is missing: install qt6-wayland (scripts/deps.sh)")
        silent_to_qt = "answered the check but not Qt's connection within 4 seconds"
        lacks = "does not offer wl_compositor, wl_shm, xdg_wm_base, which a window needs"

        def socket_pair(mode, offers=None):
            ours, theirs = socket.socketpair()
            server = FakeWayland(mode, ours, offers) if mode else None
            return theirs, server, ours

        # name, how to start the fake display (returns what to close and the
        # environment), the texts the line names
        def x(mode, suffix=""):
            def start():
                server = FakeXServer(mode)
                return [server], dict(NO_DISPLAY, DISPLAY=server.display + suffix), {}
            return start

        def wayland(mode, **more):
            def start():
                server = FakeWayland(mode)
                return [server], server.env(**more), {}
            return start

        def wayland_socket(mode, offers=None, **more):
            def start():
                theirs, server, ours = socket_pair(mode, offers)
                closers = [server] if server else []
                closers.append(theirs)
                if not server:
                    closers.append(ours)
                env = dict(dict(NO_DISPLAY, WAYLAND_SOCKET=str(theirs.fileno()), QT_QPA_PLATFORM="wayland"), **more)
                return closers, env, {"pass_fds": (theirs.fileno(),)}
            return start

        def wayland_socket_value(value, pass_file=False):
            def start():
                closers, more = [], {}
                if pass_file:
                    f = tempfile.TemporaryFile()
                    closers.append(f)
                    value_ = str(f.fileno())
                    more = {"pass_fds": (f.fileno(),)}
                else:
                    value_ = value
                return closers, dict(NO_DISPLAY, WAYLAND_SOCKET=value_, QT_QPA_PLATFORM="wayland"), more
            return start

        def lacking_wayland_then_x():
            server = FakeWayland("empty")
            x_server = FakeXServer("once")
            return [server, x_server], server.env(XDG_SESSION_TYPE="wayland", DISPLAY=x_server.display), {}

        cases = [
            ("X server silent to Qt after the check", x("then silent"), ("the X display '127.0.0.1:", silent_to_qt)),
            ("Wayland compositor silent to Qt after the check", wayland("once", QT_QPA_PLATFORM="wayland"),
             ("the Wayland display 'wayland-7'", silent_to_qt)),
            ("compositor without globals", wayland("empty", QT_QPA_PLATFORM="wayland"), ("'wayland-7'", lacks)),
            ("compositor without globals, then X", wayland("empty", QT_QPA_PLATFORM="wayland;xcb"), (lacks, "DISPLAY")),
            # Qt is sent to X, which fails after the check: Qt's own line, no crash.
            ("compositor without globals by the session type, an X display", lacking_wayland_then_x, ()),
            ("WAYLAND_SOCKET=junk", wayland_socket_value("junk"), ("WAYLAND_SOCKET='junk' is not the number of an open socket",)),
            ("WAYLAND_SOCKET of a closed descriptor", wayland_socket_value("99"), ("WAYLAND_SOCKET='99' is not",)),
            ("WAYLAND_SOCKET of a file", wayland_socket_value(None, pass_file=True), ("is not the number of an open socket",)),
            ("WAYLAND_SOCKET silent", wayland_socket(None), ("WAYLAND_SOCKET=", "did not answer within 4 seconds")),
            ("WAYLAND_SOCKET silent, then X", wayland_socket(None, QT_QPA_PLATFORM="wayland;xcb"),
             ("did not answer within 4 seconds", "no X display is set")),
            ("WAYLAND_SOCKET silent to Qt after the check", wayland_socket("sync once"),
             ("the Wayland connection WAYLAND_SOCKET=", silent_to_qt)),
            # Its globals can be asked for only on Qt's connection, before the first window.
            ("WAYLAND_SOCKET without globals", wayland_socket("empty"), ("the Wayland connection WAYLAND_SOCKET=", lacks)),
            ("WAYLAND_SOCKET without a shell", wayland_socket("once", offers=[b"wl_compositor", b"wl_shm", b"wl_seat"]),
             ("WAYLAND_SOCKET=", "does not offer xdg_wm_base, which a window needs")),
            ("a screen the X server lacks", x("once", ".9"), ("has no screen 9",)),
        ]
        for name, start, named in cases:
            with self.subTest(name):
                closers, env, more = start()
                try:
                    done = timed_run(name, [], env, **more)
                finally:
                    for closer in closers:
                        closer.close()
                self.assertNotEqual(done.returncode, -11, f"crashed: {done.stderr}")
                self.assert_one_line_exit_1(done, *named)

    @unittest.skipUnless(os.environ.get("DISPLAY"), "needs an X server (tests/run-in-x.sh)")
    def test_a_lacking_compositor_named_by_the_session_leaves_the_window_to_x(self):
        wayland = FakeWayland("empty")
        try:
            with subprocess.Popen([KELVARO], env=dict(wayland.env(XDG_SESSION_TYPE="wayland"),
                                                      DISPLAY=os.environ["DISPLAY"]),
                                  stderr=subprocess.PIPE, text=True) as program:
                status = quit_by_alt_q(program)
                self.assertEqual(status, 0, program.stderr.read())
        finally:
            wayland.close()


class RealCompositor(unittest.TestCase):
    """On a real compositor (weston, headless) the window opens, both on a
    compositor named by WAYLAND_DISPLAY and on a connection to it handed over
    as WAYLAND_SOCKET: the globals asked for on Qt's own connection are found,
    and the window gets to its first frame (its configure acknowledged, then a
    buffer attached, as the client library's protocol log shows)."""

    def setUp(self):
        import shutil
        self.assertTrue(has_qt_wayland(), "Qt's Wayland plugin is missing: install qt6-wayland (scripts/deps.sh)")
        self.assertTrue(shutil.which("weston"), "weston is missing: install it (scripts/deps.sh)")
        self.runtime = tempfile.mkdtemp()
        self.log = open(os.path.join(self.runtime, "weston.log"), "w+")
        self.compositor = subprocess.Popen(
            ["weston", "--backend=headless-backend.so", "--socket=wayland-5", "--idle-time=0"],
            env=dict(NO_DISPLAY, XDG_RUNTIME_DIR=self.runtime), stdout=self.log, stderr=self.log)
        self.socket = os.path.join(self.runtime, "wayland-5")
        deadline = time.monotonic() + DEADLINE_S
        while not os.path.exists(self.socket + ".lock") or not os.path.exists(self.socket):
            self.assertIsNone(self.compositor.poll(), f"weston ended: {open(self.log.name).read()}")
            self.assertLess(time.monotonic(), deadline, "weston made no socket")
            time.sleep(0.02)

    def tearDown(self):
        import shutil
        self.compositor.terminate()
        self.compositor.wait(timeout=DEADLINE_S)
        self.log.close()
        shutil.rmtree(self.runtime, ignore_errors=True)

    def assert_first_frame(self, env, **more):
        env = dict(env, XDG_RUNTIME_DIR=self.runtime, QT_QPA_PLATFORM="wayland", WAYLAND_DEBUG="client")
        with subprocess.Popen([KELVARO], env=env, stderr=subprocess.PIPE, text=True, **more) as program:
            seen, said = [], []
            try:
                for line in program.stderr:
                    said.append(line)
                    if not seen and ".ack_configure(" in line:  # the first of any
                        seen.append("configure acknowledged")
                    elif seen and "wl_surface@" in line and ".attach(wl_buffer@" in line:
                        seen.append("buffer attached")
                        break
            finally:
                program.terminate()
                program.wait(timeout=DEADLINE_S)
            self.assertEqual(seen, ["configure acknowledged", "buffer attached"],
                             "".join(line for line in said if "->" not in line and "@" not in line)[-2000:])

    def test_the_window_opens_on_a_named_compositor(self):
        self.assert_first_frame(dict(NO_DISPLAY, WAYLAND_DISPLAY="wayland-5"))

    def test_the_window_opens_on_a_handed_over_connection(self):
        import socket
        with socket.socket(socket.AF_UNIX) as connection:
            connection.connect(self.socket)
            self.assert_first_frame(dict(NO_DISPLAY, WAYLAND_SOCKET=str(connection.fileno())),
                                    pass_fds=(connection.fileno(),))


class DisplaysThatDoNotServe(unittest.TestCase):
    """Each display answers the check in bounded time with its one line, the
    reason named, whether or not Qt's Wayland plugin is installed."""

    assert_one_line_exit_1 = NoDisplay.assert_one_line_exit_1

    def test_silent_and_dropped(self):
        for name, server in (("silent X server", lambda: FakeXServer("silent")),
                             ("dropped connection attempts", lambda: FakeXServer("silent", backlog_full=True))):
            with self.subTest(name):
                x = server()
                try:
                    done = run([], dict(NO_DISPLAY, DISPLAY=x.display))
                finally:
                    x.close()
                self.assert_one_line_exit_1(done, f"'{x.display}'", "did not answer")
        wayland = SilentWayland()
        try:
            done = run([], dict(NO_DISPLAY, XDG_RUNTIME_DIR=wayland.runtime, WAYLAND_DISPLAY="wayland-7",
                                QT_QPA_PLATFORM="wayland"))
        finally:
            wayland.close()
        with self.subTest("silent Wayland compositor"):
            self.assert_one_line_exit_1(done, "'wayland-7'", "did not answer")

    def test_refused_authorisation_is_named(self):
        workdir = tempfile.mkdtemp()
        garbage = os.path.join(workdir, "garbage")
        with open(garbage, "wb") as f:
            f.write(b"\x01\x00\xff\xffnot an authority file\n" * 20)
        cases = [("device", "/dev/zero"), ("directory", workdir), ("missing", os.path.join(workdir, "missing")),
                 ("garbage", garbage), ("a /proc file without end", "/proc/self/pagemap")]
        servers = [("refusing X server", lambda: FakeXServer("refuse"))]
        if os.environ.get("DISPLAY"):  # the test's own X server, which takes its cookie only
            servers.append(("the real X server", lambda: None))
        try:
            for server_name, start in servers:
                for name, path in cases:
                    with self.subTest(server=server_name, xauthority=name):
                        x = start()
                        try:
                            display = x.display if x else os.environ["DISPLAY"]
                            done = run([], dict(NO_DISPLAY, DISPLAY=display, XAUTHORITY=path))
                        finally:
                            if x:
                                x.close()
                        self.assert_one_line_exit_1(done, "authorisation", f"'{display}'")
                        self.assertNotIn("cannot be reached", done.stderr)
        finally:
            os.unlink(garbage)
            os.rmdir(workdir)


class QtFailsAfterTheCheck(unittest.TestCase):
    def test_no_abort_and_no_advice_to_reinstall(self):
        # An X server that answers the program's check and then refuses every
        # connection, Qt's own among them: Qt's start fails after the check
        # passed, whatever platform plugins are installed.
        x = FakeXServer("once")
        try:
            done = run([], dict(NO_DISPLAY, DISPLAY=x.display))
        finally:
            x.close()
        self.assertEqual(done.returncode, 1, f"status {done.returncode}: {done.stderr}")
        last = done.stderr.splitlines()[-1]
        self.assertTrue(last.startswith("kelvaro: no window can open: "), last)
        self.assertIn("graphical session", last)
        self.assertNotIn("einstall", done.stderr)


class OutsideTextShownSafely(unittest.TestCase):
    """Bytes from the environment and the command line reach the terminal
    escaped as kelvaro-cli shows them (\\x1B), and long ones cut."""

    def run_bytes(self, args, env):
        return subprocess.run([KELVARO.encode(), *args], env=env, capture_output=True, timeout=DEADLINE_S)

    def assert_safe(self, err):
        for byte in err:
            self.assertTrue(byte in b"\n" or 0x20 <= byte < 0x7F or byte >= 0x80, err)
        err.decode("utf-8")  # valid UTF-8 throughout
        self.assertNotIn(b"\xc2\x9b", err)  # C1 CSI

    def test_escaped_and_cut(self):
        base = {k.encode(): v.encode() for k, v in NO_DISPLAY.items()}
        runtime = tempfile.mkdtemp()
        long_option = b"--" + b"a" * 120000
        cases = [
            ("DISPLAY", [], {b"DISPLAY": b"\x1b]0;pwned\x07:1"}, b"'\\x1B]0;pwned\\x07:1'"),
            ("DISPLAY, invalid UTF-8 and C1", [], {b"DISPLAY": b"\xff\xc2\x9b2J\x7f:1"},
             b"'\\xFF\\x9B2J\\x7F:1'"),
            ("WAYLAND_DISPLAY", [], {b"WAYLAND_DISPLAY": b"w\x1b[2Jx", b"XDG_RUNTIME_DIR": runtime.encode(),
                                     b"QT_QPA_PLATFORM": b"wayland"}, b"'w\\x1B[2Jx'"),
            ("-display", [b"-display", b"\x1b[31m:1"], {}, b"'\\x1B[31m:1'"),
            ("unknown option", [b"--\x1b[2J\xfe"], {}, b"unknown option '--\\x1B[2J\\xFE'"),
            ("long unknown option", [long_option], {}, b"a" * 62 + b"... (120002 bytes)'"),
        ]
        if os.environ.get("DISPLAY"):  # the test's X server refuses a client without its cookie
            cases.append(("XAUTHORITY", [], {b"DISPLAY": os.environ["DISPLAY"].encode(),
                                             b"XAUTHORITY": b"/nonexistent/\x1b[2Jx"},
                          b"XAUTHORITY '/nonexistent/\\x1B[2Jx'"))
        try:
            for name, args, env, shown in cases:
                with self.subTest(name):
                    done = self.run_bytes(args, {**base, **env})
                    self.assertIn(done.returncode, (1, 2), done.stderr)
                    self.assert_safe(done.stderr)
                    self.assertIn(shown, done.stderr)
                    self.assertLess(len(done.stderr), 2000)
        finally:
            os.rmdir(runtime)


@contextlib.contextmanager
def shown_offscreen(env):
    """Starts the program on Qt's offscreen platform with the environment given
    and its backing store's log on, and reads its stderr up to that log's first
    line, which says the window was shown (or to the end, should it never come).
    Gives the program and the lines read; ends the program after the block."""
    env = dict(env, QT_LOGGING_RULES="qt.qpa.backingstore.debug=true")
    program = subprocess.Popen([KELVARO, "-platform", "offscreen"], env=env, stderr=subprocess.PIPE, text=True)
    try:
        seen = []
        for line in program.stderr:
            seen.append(line)
            if line.startswith("qt.qpa.backingstore"):
                break
        yield program, seen
    finally:
        program.send_signal(signal.SIGTERM)
        program.wait(timeout=DEADLINE_S)
        program.stderr.close()


class WhatQtWrites(unittest.TestCase):
    def test_without_xdg_runtime_dir_as_the_docs_say(self):
        # Qt makes a runtime folder of its own in the temporary directory,
        # and says so; docs/security.md tells the user the same.
        import getpass
        import stat
        tmp = tempfile.mkdtemp()
        env = {k: v for k, v in NO_DISPLAY.items() if k != "XDG_RUNTIME_DIR"}
        env.update(TMPDIR=tmp)
        with shown_offscreen(env) as (_, seen):
            pass  # the folder is looked at once the program has ended
        folder = os.path.join(tmp, "runtime-" + getpass.getuser())
        try:
            self.assertIn(f"QStandardPaths: XDG_RUNTIME_DIR not set, defaulting to '{folder}'\n", seen)
            self.assertEqual(os.listdir(tmp), [os.path.basename(folder)])
            self.assertEqual(stat.S_IMODE(os.stat(folder).st_mode), 0o700)
            self.assertEqual(os.listdir(folder), [])
        finally:
            if os.path.isdir(folder):
                os.rmdir(folder)
            os.rmdir(tmp)
        docs = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "docs", "security.md")
        with open(docs, encoding="utf-8") as f:
            said = " ".join(f.read().split())
        self.assertIn("\"QStandardPaths: XDG_RUNTIME_DIR not set, defaulting to '/tmp/runtime-USER'\") and creates "
                      "that empty folder (mode 0700)", said)


def wait_for_window(name):
    """The X window id of a visible window of that name, waiting for it to map.
    xdotool's own --sync has been seen to come back empty-handed once, so the
    search is asked again until the deadline."""
    deadline = time.monotonic() + DEADLINE_S
    while True:
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", f"^{name}$"],
                               capture_output=True, text=True, timeout=DEADLINE_S)
        if found.stdout.split():
            return found.stdout.split()[0]
        if time.monotonic() > deadline:
            raise AssertionError(f"no visible window named {name!r}: {found.stderr.strip()}")
        time.sleep(0.1)


def quit_by_alt_q(program):
    """Waits for the program's window, quits it with Alt+Q as a user does, and
    gives its exit status; a program still running afterwards is killed."""
    try:
        window = wait_for_window("Kelvaro")
        subprocess.run(["xdotool", "windowactivate", "--sync", window], check=True, timeout=DEADLINE_S)
        subprocess.run(["xdotool", "key", "--clearmodifiers", "alt+q"], check=True, timeout=DEADLINE_S)
        return program.wait(timeout=DEADLINE_S)
    finally:
        if program.poll() is None:
            program.kill()
            program.wait()


@unittest.skipUnless(os.environ.get("DISPLAY"), "needs an X server (tests/run-in-x.sh)")
class QtOptions(unittest.TestCase):
    def test_x11_options_open_the_window(self):
        # The display comes from -display alone: the environment names none.
        for args in (["-platform", "xcb", "-display", os.environ["DISPLAY"], "-style", "fusion", "-reverse"],
                     ["--platform", "xcb", "--display", os.environ["DISPLAY"], "-style=windows"]):
            with self.subTest(args=args):
                with subprocess.Popen([KELVARO, *args], env=NO_DISPLAY, stderr=subprocess.PIPE, text=True) as program:
                    status = quit_by_alt_q(program)
                    self.assertEqual(status, 0, program.stderr.read())

    def test_offscreen_needs_no_display(self):
        # Qt's offscreen platform (for tests and tools) shows the window
        # nowhere; its backing store log line says the window was shown.
        with shown_offscreen(NO_DISPLAY) as (program, seen):
            self.assertTrue(seen and seen[-1].startswith("qt.qpa.backingstore"), "".join(seen))
            self.assertIsNone(program.poll())


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    KELVARO = sys.argv.pop(1)
    unittest.main(verbosity=2)

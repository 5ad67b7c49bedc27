#!/usr/bin/python3
"""kelvaro-cli driven as a script would drive it: keywords piped in, the
password read from standard output, messages from standard error.

    cli_test.py path/to/kelvaro-cli path/to/image_pwd_golden.tsv path/to/source path/to/fields.json

The fields' limits are the field table's (the build's fields.json); the rows
below that name a limit are the design's.
"""
import json
import os
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import golden  # noqa: E402 (tests/golden.py, the golden file's reader)
from commit import source_commit  # noqa: E402 (tests/commit.py, the commit a build names)

CLI = GOLDEN = SOURCE = None
KEYWORD2_MAX = None  # the field table's limit of Keyword2, in bytes
UTF8 = {"LC_ALL": "C.UTF-8"}

# A piece of every secret in the tables below: no message may repeat it.
SECRET = "Zq7"


def run(args, stdin=b"", env=None):
    environment = {k: v for k, v in os.environ.items() if not k.startswith("LC_") and k != "LANG"}
    environment.update(UTF8 if env is None else env)
    return subprocess.run([CLI, *args], input=stdin, capture_output=True, env=environment, timeout=60)


def asleep_or_gone(pid):
    """Whether the process waits in the kernel (state S: for input or for
    room in a pipe), or has already ended."""
    try:
        with open(f"/proc/{pid}/stat") as f:
            return f.read().rsplit(")", 1)[1].split()[0] == "S"
    except FileNotFoundError:
        return True


def termios_fionread():
    import termios
    return termios.FIONREAD


def decode_cp932(data):
    result = subprocess.run(["iconv", "-f", "CP932", "-t", "UTF-8"], input=data, capture_output=True)
    return result.stdout.decode() if result.returncode == 0 else None


def golden_rows():
    for row in golden.read(GOLDEN):
        yield row["line"], row


class GoldenTest(unittest.TestCase):
    def test_every_golden_row(self):
        ran = skipped = refused = 0
        for number, row in golden_rows():
            with self.subTest(line=number, description=row["description"]):
                # Keyword1 is given as code page 932 bytes; piped in, it is UTF-8,
                # decoded by the system's iconv (Python's cp932 gives FF a private
                # character the C library does not know). Bytes that are no code
                # page 932 text (FF alone) cannot be typed, so such rows have no
                # keyboard input to try.
                keyword1 = decode_cp932(row["keyword1"])
                if keyword1 is None:
                    skipped += 1
                    continue
                args = ["image", "--length", row["length"]]
                args += [] if row["upper"] else ["--no-upper"]
                args += [] if row["lower"] else ["--no-lower"]
                args += [] if row["digits"] else ["--no-digits"]
                # Both line ends, row by row.
                end = "\r\n" if number % 2 else "\n"
                result = run(args, (keyword1 + end + row["keyword2"] + end).encode())
                stderr = result.stderr.decode()
                if len(row["keyword2"]) > KEYWORD2_MAX:
                    # More than the Keyword2 field holds: the window cannot make it.
                    refused += 1
                    self.assertEqual(result.returncode, 1, stderr)
                    self.assertIn(f"Keyword2 is too long: character {KEYWORD2_MAX + 1} passes its limit of "
                                  f"{KEYWORD2_MAX} bytes", stderr)
                    self.assertEqual(result.stdout, b"")
                    continue
                ran += 1
                self.assertEqual((result.returncode, result.stdout.decode()), (0, row["password"] + "\n"), stderr)
                # What the window writes back, one line each, nothing else.
                notes = []
                if row["digits_after"] and not row["digits"]:
                    notes.append("kelvaro-cli: no character class was chosen, so the digits are taken")
                if row["keyword2_shown"] != row["keyword2"]:
                    notes.append('kelvaro-cli: Keyword2 is no number and counts as 0 (the window shows "0")')
                if row["length_shown"] != row["length"]:
                    notes.append(f'kelvaro-cli: the length is {row["length_shown"]} '
                                 f'(the window shows "{row["length_shown"]}")')
                if len(set(row["password"])) <= 2:
                    notes.append("kelvaro-cli: warning: this password uses at most two different characters; "
                                 "another Keyword1 gives a stronger password")
                self.assertEqual(stderr.splitlines(), notes)
        print(f"golden rows: {ran} made, {refused} refused (Keyword2 over {KEYWORD2_MAX} characters), "
              f"{skipped} skipped (Keyword1 bytes are no code page 932 text)")
        self.assertGreater(ran, 80)


class BadInputTest(unittest.TestCase):
    # name, arguments, standard input, expected message on standard error
    CASES = [
        # A secret field's message names the position and the reason, never
        # a character of the keyword nor its length.
        ("character code page 932 lacks", [], "abZq7é\n1\n", "Keyword1: character 6 has no code in code page 932"),
        ("character outside the BMP", [], "Zq7\U0001F600\n1\n", "Keyword1: character 4 has no code in code page 932"),
        ("control character", [], "Zq7\x85\n1\n", "Keyword1: character 4 has no code in code page 932"),
        ("Keyword2 with a character code page 932 lacks", [], "abc\nZq7é\n", "Keyword2: character 4 has no code"),
        ("Keyword1 33 bytes", [], "Zq7" + "a" * 30 + "\n1\n",
         "Keyword1 is too long: character 33 passes its limit of 32 bytes in code page 932"),
        ("Keyword1 34 bytes of double-byte characters", [], "Zq7" + "あ" * 15 + "\n1\n",
         "Keyword1 is too long: character 18 passes its limit of 32 bytes in code page 932 "
         "(a double-byte character counts two)"),
        ("Keyword1 longer than any line read", [], "Zq7" + "a" * 5000 + "\n1\n", "Keyword1 is too long: over 1024 bytes"),
        ("Keyword2 9 characters", [], "abc\nZq7456789\n", "Keyword2 is too long: character 9 passes its limit of 8 bytes"),
        ("Keyword2 5 double-byte characters", [], "abc\nZq7あいう\n", "Keyword2 is too long: character 6 passes its limit"),
        # The length text is no secret: quoted, with its control characters shown.
        ("length text 3 characters", ["--length", "100"], "abc\n1\n",
         'the length text is too long: character 3 passes its limit of 2 bytes in code page 932 '
         '(a double-byte character counts two): "100"'),
        ("length text of 3 bytes", ["--length=あ1"], "abc\n1\n", 'the length text is too long: character 2 passes its limit of 2 bytes in code page 932 (a double-byte character counts two): "あ1"'),
        ("length text that clears the screen", ["--length", "\x1b[2J"], "abc\n1\n",
         'the length text is too long: character 3 passes its limit of 2 bytes in code page 932 '
         '(a double-byte character counts two): "\\x1B[2J"'),
        ("length text with a line break", ["--length", "1\n"], "abc\n1\n",
         'the length text: character 2 is a line break; the field holds one line: "1\\x0A"'),
        ("stray byte", [], b"Zq7\xff\n1\n", "Keyword1: character 4 is not valid UTF-8 text"),
        ("lead byte cut short", [], b"Zq7\xe3\x81\n1\n", "Keyword1: character 4 is not valid UTF-8 text"),
        ("overlong slash", [], b"Zq7\xc0\xaf\n1\n", "Keyword1: character 4 is not valid UTF-8 text"),
        ("surrogate", [], b"Zq7\xed\xa0\x80\n1\n", "Keyword1: character 4 is not valid UTF-8 text"),
        ("after a double-byte character", [], "Zq7あ".encode() + b"\xff\n1\n", "Keyword1: character 5 is not valid UTF-8"),
        ("past U+10FFFF", [], b"abc\nZq7\xf4\x90\x80\x80\n", "Keyword2: character 4 is not valid UTF-8 text"),
        ("NUL", [], b"Zq7\x00x\n1\n", "Keyword1: character 4 is a NUL character"),
        ("CR inside the line", [], "Zq7\rx\n1\n", "Keyword1's line holds a carriage return (CR) with no line feed"),
        # CR line ends are named, not taken for a missing line end.
        ("CR line ends", [], "hello\r123\r", "Keyword1's line holds a carriage return (CR) with no line feed (LF) "
         "after it: the input seems to use CR line ends"),
        ("CR at the end of input", [], "hello\r", "Keyword1's line holds a carriage return (CR) with no line feed"),
        ("CR line end after Keyword2", [], "hello\n123\r", "Keyword2's line holds a carriage return (CR)"),
        ("no input", [], "", "end of input before the end of Keyword1"),
        ("one line", [], "Zq7\n", "end of input before the end of Keyword2"),
        ("second line without a line end", [], "abc\nZq71", "end of input before the end of Keyword2"),
        ("Keyword1 without a line end", [], "Zq7", "end of input before the end of Keyword1"),
        # A refused Keyword1 is named at once, whether or not a Keyword2 follows.
        ("refused Keyword1 and no Keyword2", [], "Zq7é\n", "Keyword1: character 4 has no code in code page 932"),
        ("Keyword1 33 bytes and no Keyword2", [], "Zq7" + "a" * 30 + "\n", "Keyword1 is too long: character 33"),
    ]

    def test_bad_input_exits_1_with_a_message_and_no_password(self):
        for name, args, stdin, message in self.CASES:
            with self.subTest(name):
                result = run(["image", *args], stdin if isinstance(stdin, bytes) else stdin.encode())
                stderr = result.stderr.decode(errors="replace")
                self.assertEqual(result.returncode, 1, stderr)
                self.assertEqual(result.stdout, b"")
                self.assertEqual(len(stderr.splitlines()), 1, stderr)
                self.assertTrue(stderr.startswith("kelvaro-cli: "), stderr)
                self.assertIn(message, stderr)
                self.assertNotIn(SECRET, stderr)
                # Nothing that acts on a terminal.
                self.assertFalse(any(ord(c) < 32 and c != "\n" for c in stderr), repr(stderr))

    def test_reading_stops_at_the_byte_that_settles_the_answer(self):
        # From a file or a pipe nothing is left for anyone, so a line is read
        # only up to the first byte that decides the refusal, never beyond.
        # name, input, bytes read, message
        long_line = b"a" * 5000 + b"echo LEAKED\nabc\n12345\n"
        cases = [
            ("past the line's capacity", long_line, 1025, "Keyword1 is too long: over 1024 bytes"),
            ("a NUL", b"ab\x00" + b"c" * 5000 + b"\n1\n", 3, "Keyword1: character 3 is a NUL character"),
            ("a byte that is no UTF-8", b"ab\xffc\n1\n", 3, "Keyword1: character 3 is not valid UTF-8 text"),
            ("a sequence cut by ASCII", "Zq7あ".encode() + b"\xe3a" + b"c" * 5000 + b"\n1\n", 8,
             "Keyword1: character 5 is not valid UTF-8 text"),
            ("a CR not before LF", b"abc\r1\n2\n", 5, "Keyword1's line holds a carriage return (CR)"),
            ("Keyword2 past its line's capacity", b"abc\n" + b"1" * 5000 + b"\n", 4 + 1025,
             "Keyword2 is too long: over 1024 bytes"),
            ("a NUL in Keyword2", b"abc\n\x00" + b"1" * 5000 + b"\n", 5, "Keyword2: character 1 is a NUL"),
            ("a Keyword1 the field refuses", "abé\n1\n".encode(), 5, "Keyword1: character 3 has no code"),
            ("a Keyword1 over the field's limit", b"a" * 33 + b"\n1\n", 34, "Keyword1 is too long: character 33"),
        ]
        for name, data, used, message in cases:
            with self.subTest(name):
                # A file: its offset, shared with the child, says what was read.
                with tempfile.TemporaryFile() as f:
                    f.write(data)
                    f.seek(0)
                    result = subprocess.run([CLI, "image"], stdin=f, capture_output=True,
                                            env={**os.environ, **UTF8}, timeout=60)
                    self.assertEqual(f.tell(), used)
                self.assertEqual((result.returncode, result.stdout), (1, b""))
                self.assertIn(message, result.stderr.decode())
                # A pipe: what is left in it is what was not read.
                read_end, write_end = os.pipe()
                os.write(write_end, data)
                os.close(write_end)
                result = subprocess.run([CLI, "image"], stdin=read_end, capture_output=True,
                                        env={**os.environ, **UTF8}, timeout=60)
                left = b""
                while chunk := os.read(read_end, 65536):
                    left += chunk
                os.close(read_end)
                self.assertEqual(left, data[used:])
                self.assertIn(message, result.stderr.decode())

    def test_endless_input_ends(self):
        # Nothing but NULs, for ever: refused at the first one.
        with open("/dev/zero", "rb") as zero:
            result = subprocess.run([CLI, "image"], stdin=zero, capture_output=True, env={**os.environ, **UTF8},
                                    timeout=60)
        self.assertEqual((result.returncode, result.stdout), (1, b""))
        self.assertEqual(result.stderr,
                         b"kelvaro-cli: Keyword1: character 1 is a NUL character, which the field cannot hold\n")

    def test_non_blocking_input_is_waited_on(self):
        import fcntl
        read_end, write_end = os.pipe()
        fcntl.fcntl(read_end, fcntl.F_SETFL, fcntl.fcntl(read_end, fcntl.F_GETFL) | os.O_NONBLOCK)
        process = subprocess.Popen([CLI, "image"], stdin=read_end, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                   env={**os.environ, **UTF8})
        os.close(read_end)
        # The keywords come only once the program waits for them (asleep), or
        # after it gave up on the empty pipe.
        while process.poll() is None and not asleep_or_gone(process.pid):
            time.sleep(0.001)
        try:
            os.write(write_end, b"hello\n")
            os.write(write_end, b"123\n")
        except BrokenPipeError:
            pass
        os.close(write_end)
        stdout, stderr = process.communicate(timeout=60)
        self.assertEqual((process.returncode, stdout, stderr), (0, b"MhMwxZvZ\n", b""))

    def test_non_blocking_output_is_waited_on(self):
        import fcntl
        out_read, out_write = os.pipe()
        fcntl.fcntl(out_write, fcntl.F_SETFL, fcntl.fcntl(out_write, fcntl.F_GETFL) | os.O_NONBLOCK)
        filler = b"x" * 65536
        while True:  # the pipe full: the password's write finds no room
            try:
                os.write(out_write, filler)
            except BlockingIOError:
                break
        for size in (4096, 1):
            try:
                while True:
                    os.write(out_write, b"x" * size)
            except BlockingIOError:
                pass
        in_read, in_write = os.pipe()
        os.write(in_write, b"hello\n123\n")
        os.close(in_write)
        process = subprocess.Popen([CLI, "image"], stdin=in_read, stdout=out_write, stderr=subprocess.PIPE,
                                   env={**os.environ, **UTF8})
        os.close(out_write)
        # Once both lines are read, the program either waits (asleep) for
        # room in the pipe, or has given up on it.
        while process.poll() is None:
            unread = fcntl.ioctl(in_read, termios_fionread(), b"\0\0\0\0")
            if int.from_bytes(unread, sys.byteorder) == 0 and asleep_or_gone(process.pid):
                break
            time.sleep(0.001)
        os.close(in_read)
        out = b""
        with os.fdopen(out_read, "rb") as pipe:
            out = pipe.read()
        stderr = process.stderr.read()
        process.stderr.close()
        self.assertEqual(process.wait(timeout=60), 0, stderr)
        self.assertEqual(stderr, b"")
        self.assertTrue(out.endswith(b"x" + b"MhMwxZvZ\n"), out[-40:])

    def test_weak_password_is_made_with_a_warning(self):
        # Keyword1 texts whose password repeats one character for every
        # Keyword2: made all the same (the window makes it), with a warning.
        warning = ("kelvaro-cli: warning: this password uses at most two different characters; "
                   "another Keyword1 gives a stronger password")
        cases = [("", "1", []), (">", "12345", []), ("|", "0", ["--length", "16"]), ('"-', "7", [])]
        for keyword1, keyword2, args in cases:
            with self.subTest(keyword1=keyword1, keyword2=keyword2):
                result = run(["image", *args], f"{keyword1}\n{keyword2}\n".encode())
                self.assertEqual(result.returncode, 0, result.stderr)
                password = result.stdout.decode().strip()
                self.assertLessEqual(len(set(password)), 2, password)
                self.assertEqual(result.stderr.decode().splitlines(), [warning])
        result = run(["image"], b"abc\n12345\n")
        self.assertEqual((result.returncode, result.stdout, result.stderr), (0, b"OCaWkicy\n", b""))

    def test_accepted_at_the_limits(self):
        # name, arguments, standard input, locale, password
        cases = [
            ("32 bytes with a double-byte character last", [], "a" * 30 + "あ\n1\n", UTF8, None),
            ("length text of one double-byte character", ["--length", "あ"], "abc\n12345\n", UTF8, "OCaWkicy"),
            ("Keyword2 of 8 characters", [], "abc\n99999999\n", UTF8, "ASkmaQcc"),
            ("tab in Keyword1", [], "a\tb\n1\n", UTF8, None),
            ("lines after the second are left alone", [], "abc\n12345\nmore\n", UTF8, "OCaWkicy"),
            # The C locale's ASCII counts as UTF-8, so piped UTF-8 still reads.
            ("UTF-8 under the C locale", [], "パスワード\n777\n", {"LC_ALL": "C"}, "OKXhCSbF"),
            ("UTF-8 with no locale set", [], "パスワード\n777\n", {}, "OKXhCSbF"),
        ]
        for name, args, stdin, env, password in cases:
            with self.subTest(name):
                result = run(["image", *args], stdin.encode(), env)
                self.assertEqual(result.returncode, 0, result.stderr.decode())
                if password:
                    self.assertEqual(result.stdout.decode(), password + "\n")
                else:
                    self.assertRegex(result.stdout.decode(), r"\A[A-Za-z0-9]{8}\n\Z")

    def test_reads_only_its_two_lines(self):
        # Two runs on one input take a pair of lines each.
        with tempfile.TemporaryFile() as f:
            f.write("abc\n12345\nパスワード\n777\n".encode())
            f.seek(0)
            passwords = []
            for _ in range(2):
                result = subprocess.run([CLI, "image"], stdin=f, capture_output=True, env={**os.environ, **UTF8},
                                        timeout=60)
                passwords.append(result.stdout.decode())
        self.assertEqual(passwords, ["OCaWkicy\n", "OKXhCSbF\n"])


class OtherLocaleTest(unittest.TestCase):
    """Keywords typed in a locale whose encoding is not UTF-8: EUC-JP, built
    for the test with localedef."""

    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.TemporaryDirectory()
        built = subprocess.run(["localedef", "-i", "ja_JP", "-f", "EUC-JP", "-c",
                                os.path.join(cls.folder.name, "ja_JP.EUC-JP")], capture_output=True, text=True)
        if built.returncode != 0:
            cls.folder.cleanup()
            raise unittest.SkipTest("localedef cannot build ja_JP.EUC-JP (Debian package locales): " + built.stderr)
        cls.env = {"LOCPATH": cls.folder.name, "LC_ALL": "ja_JP.EUC-JP"}

    @classmethod
    def tearDownClass(cls):
        cls.folder.cleanup()

    def test_euc_jp(self):
        # name, standard input, exit status, standard output, message
        cases = [
            ("Japanese Keyword1", "パスワード\n777\n".encode("euc_jp"), 0, b"OKXhCSbF\n", ""),
            # JIS X 0212 has é, code page 932 has not; named without quoting,
            # since the terminal may not show UTF-8.
            ("a character code page 932 lacks", "Zq7é\n1\n".encode("euc_jp"), 1, b"",
             "Keyword1: character 4 has no code in code page 932"),
            ("no EUC-JP", "Zq7あ".encode("euc_jp") + b"\xa4\n1\n", 1, b"",
             "Keyword1: character 5 is not valid EUC-JP text (the locale's encoding)"),
        ]
        for name, stdin, status, stdout, message in cases:
            with self.subTest(name):
                result = run(["image"], stdin, self.env)
                stderr = result.stderr.decode(errors="replace")
                self.assertEqual((result.returncode, result.stdout), (status, stdout), stderr)
                self.assertIn(message, stderr)
                self.assertNotIn(SECRET, stderr)


class CommandLineTest(unittest.TestCase):
    def test_usage_errors_exit_2(self):
        cases = [
            ("no command", []),
            ("unknown command", ["imgae"]),
            ("a keyword as the command", [SECRET + "word"]),
            ("unknown option", ["image", "--upper"]),
            ("length without its text", ["image", "--length"]),
            ("a keyword as an argument", ["image", SECRET + "word"]),
            ("a number as an argument", ["image", "-" + SECRET]),
            ("an argument after --", ["image", "--", SECRET]),
            ("an option after --", ["image", "--", "--no-upper"]),
        ]
        for name, args in cases:
            with self.subTest(name):
                result = run(args, b"abc\n1\n")
                stderr = result.stderr.decode()
                self.assertEqual(result.returncode, 2, stderr)
                self.assertEqual(result.stdout, b"")
                self.assertIn("Usage: kelvaro-cli image", stderr)
                self.assertIn("Try 'kelvaro-cli --help'", stderr)
                self.assertNotIn(SECRET, stderr)

    def test_messages_name_what_is_wrong(self):
        # arguments, the message's first line
        cases = [
            (["image", "-l", "12"], "kelvaro-cli: unknown option '-l'"),
            (["image", "-x"], "kelvaro-cli: unknown option '-x'"),
            (["image", "--len", "12"], "kelvaro-cli: unknown option '--len'"),
            (["image", "-" + SECRET], "kelvaro-cli: unknown option in argument 2"),
            (["image", "-5"], "kelvaro-cli: unexpected argument 2 (keywords are never arguments"),
            (["image", "--", "x"], "kelvaro-cli: unexpected argument 3 (keywords are never arguments"),
        ]
        for args, message in cases:
            with self.subTest(args=args):
                result = run(args, b"abc\n1\n")
                self.assertEqual(result.returncode, 2, result.stderr)
                self.assertTrue(result.stderr.decode().startswith(message), result.stderr)

    def test_outside_text_is_shown_safely(self):
        # Whatever kelvaro-cli repeats of its command line: control characters
        # and bytes that are no UTF-8 as \xHH, a long text cut with its length.
        long_option = "--" + "a" * 120000
        cases = [
            ("escape sequence in an option", ["image", "--\x1b]0;pwned\x07x"], {},
             "kelvaro-cli: unknown option '--\\x1B]0;pwned\\x07x'"),
            ("C1 control in an option", ["image", "--a\x9bb"], {}, "kelvaro-cli: unknown option '--a\\x9Bb'"),
            ("bytes that are no UTF-8", ["image", b"--\xff\xfe"], {}, "kelvaro-cli: unknown option '--\\xFF\\xFE'"),
            ("UTF-8 past ASCII under the C locale", ["image", "--é"], {"LC_ALL": "C"},
             "kelvaro-cli: unknown option '--\\xC3\\xA9'"),
            ("UTF-8 past ASCII kept", ["image", "--é"], UTF8, "kelvaro-cli: unknown option '--é'"),
            # A right-to-left override would show the rest of the line reversed.
            ("bidirectional controls in an option", ["image", "--a\u202eb\u2066c"], UTF8,
             "kelvaro-cli: unknown option '--a\\u202Eb\\u2066c'"),
            ("a bidirectional control in the length text", ["image", "--length", "\u202e12"], UTF8,
             'kelvaro-cli: the length text: character 1 has no code in code page 932: "\\u202E12"'),
            ("a 120 KB option", ["image", long_option], {},
             f"kelvaro-cli: unknown option '{long_option[:64]}... (120002 bytes)'"),
            ("a long length text", ["image", "--length", "\x1b[2J" + "b" * 1000], {},
             'passes its limit of 2 bytes in code page 932 (a double-byte character counts two): "\\x1B[2J'
             + "b" * 60 + '... (1004 bytes)"'),
        ]
        for name, args, env, message in cases:
            with self.subTest(name):
                result = run(args, b"abc\n1\n", env or UTF8)
                first = result.stderr.decode(errors="replace").splitlines()[0]
                self.assertIn(result.returncode, (1, 2), result.stderr)
                self.assertTrue(first.endswith(message) if "limit" in message else first == message, first[:300])
                self.assertFalse(any(c < 32 and c != 10 for c in result.stderr), result.stderr[:300])
                self.assertLess(len(result.stderr), 1000)

    def test_a_missing_converter_is_named(self):
        # A converter folder searched first whose code page 932 module is
        # missing: the C library then has no CP932, while UTF-8 still converts.
        # The first text with a character other than ASCII (the length, then
        # Keyword1, then Keyword2) is refused, naming what is missing.
        with tempfile.TemporaryDirectory() as gconv:
            with open(os.path.join(gconv, "gconv-modules"), "w") as f:
                f.write("module CP932// INTERNAL MISSING 1\nmodule INTERNAL CP932// MISSING 1\n")
            missing = dict(UTF8, GCONV_PATH=gconv)
            message = (f"kelvaro-cli: the C library cannot convert to code page 932 (CP932), the code of the fields' "
                       f"texts (GCONV_PATH '{gconv}' is searched for converters first)\n")
            for args, stdin in [(["image"], "パスワード\n777\n"), (["image"], "abc\n１２\n"),
                                (["image"], "abc\u00e9\n1\n"), (["image", "--length", "１２"], "abc\n1\n")]:
                with self.subTest(args=args, stdin=stdin):
                    result = run(args, stdin.encode(), missing)
                    self.assertEqual((result.returncode, result.stdout, result.stderr.decode()), (1, b"", message))
            # ASCII is its own code in code page 932, so texts of ASCII alone
            # need no converter: every such golden row gives, without CP932,
            # what it gives with it (the golden test checks that against the file).
            same = 0
            for number, row in golden_rows():
                texts = [row["keyword1"], row["keyword2"].encode(), row["length"].encode()]
                if any(byte >= 0x80 for text in texts for byte in text):
                    continue
                with self.subTest(line=number, description=row["description"]):
                    args = ["image", "--length", row["length"]]
                    args += [] if row["upper"] else ["--no-upper"]
                    args += [] if row["lower"] else ["--no-lower"]
                    args += [] if row["digits"] else ["--no-digits"]
                    stdin = row["keyword1"] + b"\n" + row["keyword2"].encode() + b"\n"
                    without, usual = run(args, stdin, missing), run(args, stdin, UTF8)
                    self.assertEqual((without.returncode, without.stdout, without.stderr),
                                     (usual.returncode, usual.stdout, usual.stderr))
                    same += 1
            self.assertGreater(same, 40)

    def test_double_dash_ends_the_options(self):
        for args in (["image", "--"], ["image", "--no-digits", "--"], ["image", "--length", "--"]):
            with self.subTest(args=args):
                result = run(args, b"abc\n12345\n")
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertRegex(result.stdout.decode(), r"\A[A-Za-z0-9]{8,16}\n\Z")

    def test_help_and_version(self):
        for args in (["--help"], ["-h"], ["image", "--help"], ["image", "--no-upper", "-h"]):
            with self.subTest(args=args):
                result = run(args)
                self.assertEqual((result.returncode, result.stderr), (0, b""))
                text = result.stdout.decode()
                self.assertTrue(text.startswith("Usage: kelvaro-cli image"))
                self.assertIn("no random password", text)
                self.assertIn("pwgen -s", text)
        result = run(["--version"])
        version = f"kelvaro-cli 1.00\nbuilt from commit {source_commit(SOURCE)}\n".encode()
        self.assertEqual((result.returncode, result.stdout, result.stderr), (0, version, b""))

    # The image command's options, as --help lists them, and a value for each that takes one.
    IMAGE_OPTIONS = ["--no-upper", "--no-lower", "--no-digits", "--length", "--"]
    OPTION_VALUES = {"--length": "12"}

    def test_every_option_help_lists_is_taken_and_in_the_synopsis(self):
        # --help's option lines and the synopsis come from the one option table.
        text = run(["--help"]).stdout.decode()
        synopsis = text.splitlines()[0]
        section = text.split("Options of image:\n", 1)[1].split("\n\n", 1)[0]
        options = [line.split()[0].rstrip(",") for line in section.splitlines() if line.startswith("  -")]
        self.assertEqual(options, self.IMAGE_OPTIONS + ["-h", "--version"])
        for option in self.IMAGE_OPTIONS:
            with self.subTest(option=option):
                self.assertIn(f"[{option}", synopsis)
                args = ["image", option] + ([self.OPTION_VALUES[option]] if option in self.OPTION_VALUES else [])
                result = run(args, b"hello\n123\n")
                self.assertEqual(result.returncode, 0, result.stderr)

    def test_version_is_the_windows(self):
        # The label takes the project's version when the build is configured.
        with open(os.path.join(SOURCE, "window", "Main.ui.in"), encoding="utf-8") as f:
            self.assertIn("<string>Version @PROJECT_VERSION@</string>", f.read())

    def test_links_nothing_of_qt(self):
        needed = subprocess.run(["readelf", "-d", CLI], capture_output=True, text=True, check=True).stdout
        self.assertIn("(NEEDED)", needed)
        self.assertNotIn("Qt", needed)

    def test_full_output_device(self):
        with open("/dev/full", "wb") as full:
            result = subprocess.run([CLI, "image"], input=b"abc\n1\n", stdout=full, stderr=subprocess.PIPE,
                                    env={**os.environ, **UTF8}, timeout=60)
        self.assertEqual(result.returncode, 1)
        self.assertIn(b"cannot write the password", result.stderr)


if __name__ == "__main__":
    CLI, GOLDEN, SOURCE, fields_json = sys.argv[1:5]
    with open(fields_json, encoding="utf-8") as table:
        KEYWORD2_MAX = {f["control"]: f["maxBytes"] for f in json.load(table)["fields"]}["edtKey2"]
    unittest.main(argv=[sys.argv[0], "-v"])

#!/usr/bin/python3
"""kelvaro-cli.exe under Wine, driven as cli_test.py drives kelvaro-cli on
Linux and through its tables: every golden row, every refusal of bad input
(with what is left unread of a pipe or a file), the command line, help and
version. What differs on Windows by design is tested in its own cases here:
no locale's encoding (piped keywords are UTF-8, or CP932 when named), a
command line that is UTF-16 (so it cannot carry bytes that are no UTF-8, nor
120 KB), system DLLs only, and the version resource and manifest.

    windows_cli_test.py path/to/wine-run.sh WINEPREFIX path/to/kelvaro-cli.exe path/to/image_pwd_golden.tsv path/to/source
"""
import os
import re
import stat
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cli_test  # noqa: E402 (the Linux tests, whose tables and checks are reused)
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import fields  # noqa: E402 (tests/fields.py, the fields' statement in the test data)
from cli_test import SECRET, run  # noqa: E402

EXE = None


class GoldenTest(cli_test.GoldenTest):
    pass


class BadInputTest(cli_test.BadInputTest):
    pass


class CommandLineTest(cli_test.CommandLineTest):
    IMAGE_OPTIONS = ["--no-upper", "--no-lower", "--no-digits", "--length", "--input-encoding", "--"]
    OPTION_VALUES = {"--length": "12", "--input-encoding": "UTF-8"}

    def test_a_missing_converter_is_named(self):
        # Windows converts with the program's own table: no converter of the
        # C library is needed, so none can be missing, whatever GCONV_PATH says.
        with tempfile.TemporaryDirectory() as gconv:
            result = run(["image"], b"abc\n1\n", dict(GCONV_PATH=gconv))
        self.assertEqual((result.returncode, result.stdout), (0, b"kG6kEwOG\n"), result.stderr)

    def test_links_nothing_of_qt(self):
        # Statically linked: Windows' own DLLs only, nothing to ship beside it.
        dump = subprocess.run(["x86_64-w64-mingw32-objdump", "-p", EXE], capture_output=True, text=True,
                              check=True).stdout
        dlls = set(re.findall(r"DLL Name: (\S+)", dump))
        self.assertTrue(dlls, dump[:500])
        self.assertLessEqual({d.lower() for d in dlls}, {"kernel32.dll", "msvcrt.dll", "user32.dll", "advapi32.dll"})

    def test_hardened(self):
        # ASLR (high-entropy), NX, the stack protector linked in, and no
        # timestamp in the header (two builds are the same bytes).
        dump = subprocess.run(["x86_64-w64-mingw32-objdump", "-p", EXE], capture_output=True, text=True,
                              check=True).stdout
        for flag in ("HIGH_ENTROPY_VA", "DYNAMIC_BASE", "NX_COMPAT"):
            self.assertRegex(dump, rf"\n\s+{flag}\n")
        self.assertRegex(dump, r"Time/Date\s+Thu Jan  1 00:00:00 1970")
        symbols = subprocess.run(["x86_64-w64-mingw32-nm", EXE], capture_output=True, text=True).stdout
        self.assertIn("__stack_chk_fail", symbols)

    def test_outside_text_is_shown_safely(self):
        # As on Linux, but through a UTF-16 command line: no byte that is no
        # UTF-8 can be passed, and a Windows command line holds 32767 units.
        long_option = "--" + "a" * 20000
        cases = [
            ("escape sequence in an option", ["image", "--\x1b]0;pwned\x07x"],
             "kelvaro-cli: unknown option '--\\x1B]0;pwned\\x07x'"),
            ("C1 control in an option", ["image", "--a\x9bb"], "kelvaro-cli: unknown option '--a\\x9Bb'"),
            ("UTF-8 past ASCII kept", ["image", "--é"], "kelvaro-cli: unknown option '--é'"),
            ("Japanese kept", ["image", "--合言葉"], "kelvaro-cli: unknown option '--合言葉'"),
            ("a 20 KB option", ["image", long_option],
             f"kelvaro-cli: unknown option '{long_option[:64]}... (20002 bytes)'"),
            ("a long length text", ["image", "--length", "\x1b[2J" + "b" * 1000],
             'passes its limit of 2 bytes in code page 932 (a double-byte character counts two): "\\x1B[2J'
             + "b" * 60 + '... (1004 bytes)"'),
        ]
        for name, args, message in cases:
            with self.subTest(name):
                result = run(args, b"abc\n1\n")
                first = result.stderr.decode(errors="replace").splitlines()[0]
                self.assertIn(result.returncode, (1, 2), result.stderr)
                self.assertTrue(first.endswith(message) if "limit" in message else first == message, first[:300])
                self.assertFalse(any(c < 32 and c != 10 for c in result.stderr), result.stderr[:300])


class InputEncodingTest(unittest.TestCase):
    """Piped keywords in the one stated encoding: UTF-8, or CP932 when
    --input-encoding names it (cmd's echo in code page 932); text not valid in
    it is refused, never guessed at."""

    def test_encodings(self):
        # name, arguments, standard input, exit status, standard output, message
        cases = [
            ("UTF-8 named", ["--input-encoding", "utf-8"], "パスワード\r\n777\r\n".encode(), 0, b"OKXhCSbF\n", ""),
            ("CP932", ["--input-encoding=CP932"], "パスワード\r\n777\r\n".encode("cp932"), 0, b"OKXhCSbF\n", ""),
            ("Shift_JIS, another name", ["--input-encoding", "Shift_JIS"], "合言葉\n1\n".encode("cp932"), 0, None, ""),
            ("CP932 piped as UTF-8", [], "パスワード\n777\n".encode("cp932"), 1, b"",
             "Keyword1: character 1 is not valid UTF-8 text (the encoding keywords are piped in; "
             "--input-encoding names another)"),
            ("a byte that starts no CP932 code", ["--input-encoding", "cp932"], b"Zq7\xa0\n1\n", 1, b"",
             "Keyword1: character 4 is not valid CP932 (Shift-JIS) text"),
            ("a lead byte cut by the line end", ["--input-encoding", "cp932"], b"Zq7\x82\n1\n", 1, b"",
             "Keyword1: character 4 is not valid CP932 (Shift-JIS) text"),
            ("a code CP932 has not", ["--input-encoding", "cp932"], b"Zq7\x85\x40\n1\n", 1, b"",
             "Keyword1: character 4 is not valid CP932 (Shift-JIS) text"),
        ]
        for name, args, stdin, status, stdout, message in cases:
            with self.subTest(name):
                result = run(["image", *args], stdin)
                stderr = result.stderr.decode(errors="replace")
                self.assertEqual(result.returncode, status, stderr)
                if stdout is not None:
                    self.assertEqual(result.stdout, stdout)
                self.assertIn(message, stderr)
                self.assertNotIn(SECRET, stderr)
        # The same password from both encodings of one keyword.
        utf8 = run(["image"], "合言葉\n1\n".encode())
        cp932 = run(["image", "--input-encoding", "cp932"], "合言葉\n1\n".encode("cp932"))
        self.assertEqual((utf8.returncode, utf8.stdout), (cp932.returncode, cp932.stdout))

    def test_unknown_encoding_is_a_usage_error(self):
        for args in (["--input-encoding", "EUC-JP"], ["--input-encoding"]):
            with self.subTest(args=args):
                result = run(["image", *args], b"abc\n1\n")
                self.assertEqual((result.returncode, result.stdout), (2, b""), result.stderr)
                self.assertRegex(result.stderr.decode(), "input.encoding")
                self.assertIn("Try 'kelvaro-cli --help'", result.stderr.decode())

    def test_help_names_the_option(self):
        result = run(["--help"])
        self.assertIn("--input-encoding NAME", result.stdout.decode())


class ResourceTest(unittest.TestCase):
    def test_version_resource_and_manifest(self):
        with open(EXE, "rb") as f:
            data = f.read()
        with open(os.path.join(cli_test.SOURCE, "CMakeLists.txt"), encoding="utf-8") as f:
            version = re.search(r"project\(Kelvaro VERSION (\S+)", f.read()).group(1)
        for key in ("ProductVersion", "FileVersion"):
            # The key, its NUL, the padding to 4 bytes, the value.
            self.assertRegex(data, re.escape(f"{key}\0".encode("utf-16-le")) + b"(\0\0)?" +
                             re.escape(f"{version}\0".encode("utf-16-le")))
        self.assertIn(b'level="asInvoker"', data)
        self.assertIn(b"8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a", data)  # Windows 10 and 11


if __name__ == "__main__":
    wine_run, prefix, EXE, cli_test.GOLDEN, cli_test.SOURCE = sys.argv[1:6]
    folder = tempfile.TemporaryDirectory()
    wrapper = os.path.join(folder.name, "kelvaro-cli")
    with open(wrapper, "w") as f:
        f.write(f'#!/bin/sh\nexec "{wine_run}" "{prefix}" "{EXE}" "$@"\n')
    os.chmod(wrapper, stat.S_IRWXU)
    cli_test.CLI = wrapper
    # A cross build runs no field table tool: Keyword2's limit comes from the
    # test data's statement of the fields, which the field table is checked
    # against in every native build.
    cli_test.KEYWORD2_MAX = fields.byte_limit("edtKey2")
    # Only the classes defined here (the Linux ones are imported under other names).
    loader = unittest.TestLoader()
    suite = unittest.TestSuite(loader.loadTestsFromTestCase(c) for c in
                               (GoldenTest, BadInputTest, CommandLineTest, InputEncodingTest, ResourceTest))
    result = unittest.TextTestRunner(verbosity=2).run(suite)
    folder.cleanup()
    sys.exit(0 if result.wasSuccessful() else 1)

"""The gettext column of language_table.tsv, measured: a C program with a
Japanese and an English gettext catalogue is run under each row's locale
settings, with the locales marked * built for the run (and C.UTF-8) as the
only ones installed, so that every machine answers alike.

    language_gettext_test.py <language_table.tsv>

Skipped (exit 77) where no C compiler, localedef or locale sources are found.
"""
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest

TABLE = None
DEADLINE_S = 300  # generous: building a locale on a loaded machine is slow

PROBE = r"""
#include <libintl.h>
#include <locale.h>
#include <stdio.h>
int main(int argc, char** argv) {
    (void)argc;
    setlocale(LC_ALL, "");
    bindtextdomain("probe", argv[1]);
    textdomain("probe");
    puts(gettext("designed"));
    return 0;
}
"""


def write_mo(path, translations):
    """A gettext catalogue (.mo) holding `translations`, msgid to msgstr."""
    items = sorted((k.encode(), v.encode()) for k, v in translations.items())
    count = len(items)
    ids_at = 28
    strs_at = ids_at + 8 * count
    data_at = strs_at + 8 * count
    ids, strs, data = b"", b"", b""
    for key, _ in items:
        ids += struct.pack("<II", len(key), data_at + len(data))
        data += key + b"\0"
    for _, value in items:
        strs += struct.pack("<II", len(value), data_at + len(data))
        data += value + b"\0"
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(struct.pack("<7I", 0x950412DE, 0, count, ids_at, strs_at, 0, 0) + ids + strs + data)


def read_table():
    rows = []
    with open(TABLE, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if line and not line.startswith("#"):
                rows.append(line.split("\t"))
    return rows


class GettextAgrees(unittest.TestCase):
    def test_gettext_column(self):
        work = tempfile.mkdtemp()
        try:
            probe = os.path.join(work, "probe")
            source = probe + ".c"
            with open(source, "w") as f:
                f.write(PROBE)
            subprocess.run([shutil.which("cc"), "-o", probe, source], check=True, timeout=DEADLINE_S)
            catalogues = os.path.join(work, "catalogues")
            # The designed texts are the message ids; a Japanese catalogue
            # gives Japanese too, told apart here only to see it was read.
            write_mo(os.path.join(catalogues, "ja/LC_MESSAGES/probe.mo"), {"designed": "ja catalogue"})
            write_mo(os.path.join(catalogues, "en/LC_MESSAGES/probe.mo"), {"designed": "en catalogue"})
            rows = read_table()
            locpath = os.path.join(work, "locales")
            os.makedirs(locpath)
            built = sorted({field[:-1] for row in rows for field in row[:4] if field.endswith("*")})
            for locale in built:
                name, charmap = locale.split(".")
                done = subprocess.run(["localedef", "-i", name, "-f", charmap, os.path.join(locpath, locale)],
                                      capture_output=True, text=True, timeout=DEADLINE_S)
                self.assertIn(done.returncode, (0, 1), done.stderr)  # 1: warnings only
            for c_utf8 in ("/usr/lib/locale/C.utf8", "/usr/lib/locale/C.UTF-8"):
                if os.path.isdir(c_utf8):
                    os.symlink(c_utf8, os.path.join(locpath, "C.UTF-8"))
                    break
            base = {k: v for k, v in os.environ.items()
                    if k not in ("LC_ALL", "LC_MESSAGES", "LANG", "LANGUAGE") and not k.startswith("LC_")}
            base["LOCPATH"] = locpath
            for row in rows:
                settings = {name: value.rstrip("*") for name, value in
                            zip(("LC_ALL", "LC_MESSAGES", "LANG", "LANGUAGE"), row[:4]) if value != "-"}
                with self.subTest(settings=settings):
                    shown = subprocess.run([probe, catalogues], env=dict(base, **settings), capture_output=True,
                                           text=True, timeout=DEADLINE_S, check=True).stdout.strip()
                    self.assertIn(shown, ("designed", "ja catalogue", "en catalogue"))
                    language = "en" if shown == "en catalogue" else "ja"
                    self.assertEqual(language, row[5], f"gettext shows '{shown}'")
        finally:
            shutil.rmtree(work)


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    TABLE = sys.argv.pop(1)
    if not shutil.which("cc") or not shutil.which("localedef"):
        print("SKIP: no C compiler or localedef")
        sys.exit(77)
    # localedef builds the table's locales from their sources, which the
    # package locales holds (a minimal system has the C library without them).
    if not os.path.exists("/usr/share/i18n/locales/ja_JP"):
        print("SKIP: the locale sources (/usr/share/i18n/locales) are missing: bash scripts/deps.sh test installs them")
        sys.exit(77)
    unittest.main(verbosity=2)

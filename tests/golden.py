#!/usr/bin/python3
"""The golden file's reader for Python tests and shell scripts. The format is
written once, at the top of tests/data/image_pwd_golden.tsv; a malformed row
raises MalformedRow, naming its line.

As a command:
    golden.py password GOLDEN KEYWORD1_HEX KEYWORD2
        prints the one password the file promises for these keywords with the
        default settings (every class, length "8"); exit 1 when it has none
        or several
    golden.py check GOLDEN MALFORMED
        reads GOLDEN, and fails unless every row of MALFORMED is refused
"""
import json
import re
import sys

FIELDS = ("description", "upper", "lower", "digits", "length", "keyword1_hex", "keyword2", "password",
          "keyword2_shown", "length_shown", "digits_after")


class MalformedRow(ValueError):
    pass


def _flag(field):
    if field not in ("0", "1"):
        raise MalformedRow(f"0 or 1 expected: {field!r}")
    return field == "1"


def _text(field):
    """A JSON string."""
    if len(field) < 2 or field[0] != '"' or field[-1] != '"':
        raise MalformedRow(f"not a JSON string: {field!r}")
    try:
        text = json.loads(field)
        text.encode("utf-8")  # a lone surrogate is no text
    except (ValueError, UnicodeEncodeError) as error:
        raise MalformedRow(f"not a JSON string: {field!r} ({error})") from None
    return text


def _bytes(field):
    if field == "-":
        return b""
    if not re.fullmatch(r"(?:[0-9A-F]{2})+", field):
        raise MalformedRow(f"bytes in upper-case hexadecimal expected: {field!r}")
    return bytes.fromhex(field)


def _password(field):
    if not re.fullmatch(r"[A-Za-z0-9]+", field):
        raise MalformedRow(f"letters and digits expected: {field!r}")
    return field


def parse(text):
    """Every row of a golden text, as a dict keyed by FIELDS (keyword1_hex
    also as keyword1, its bytes) with its line number."""
    lines = text.split("\n")
    if lines and lines[-1] == "":
        lines.pop()
    rows = []
    for number, line in enumerate(lines, 1):
        if line.startswith("#"):
            continue
        f = line.split("\t")
        try:
            if len(f) != len(FIELDS):
                raise MalformedRow(f"{len(f)} fields, {len(FIELDS)} expected")
            if not f[0]:
                raise MalformedRow("no description")
            rows.append({
                "line": number, "description": f[0], "upper": _flag(f[1]), "lower": _flag(f[2]),
                "digits": _flag(f[3]), "length": _text(f[4]), "keyword1_hex": "" if f[5] == "-" else f[5],
                "keyword1": _bytes(f[5]), "keyword2": _text(f[6]), "password": _password(f[7]),
                "keyword2_shown": _text(f[8]), "length_shown": _text(f[9]), "digits_after": _flag(f[10]),
            })
        except MalformedRow as error:
            raise MalformedRow(f"line {number}: {error}") from None
    return rows


def read(path):
    # newline="": a carriage return stays in the row, which refuses it.
    with open(path, encoding="utf-8", newline="") as f:
        try:
            return parse(f.read())
        except MalformedRow as error:
            raise MalformedRow(f"{path}, {error}") from None


def main(argv):
    if len(argv) == 5 and argv[1] == "password":
        _, _, path, hex_, keyword2 = argv
        found = {r["password"] for r in read(path)
                 if (r["upper"], r["lower"], r["digits"], r["length"]) == (True, True, True, "8")
                 and r["keyword1_hex"] == (hex_ if hex_ != "-" else "") and r["keyword2"] == keyword2}
        if len(found) != 1:
            print(f"{path} has no single password for keyword1 {hex_}, keyword2 {json.dumps(keyword2)}",
                  file=sys.stderr)
            return 1
        print(found.pop())
        return 0
    if len(argv) == 4 and argv[1] == "check":
        rows = read(argv[2])
        with open(argv[3], encoding="utf-8", newline="") as f:
            bad = [line for line in f.read().split("\n") if line and not line.startswith("#")]
        accepted = []
        for line in bad:
            try:
                parse(line + "\n")
                accepted.append(line)
            except MalformedRow:
                pass
        good = parse('# a comment\nkeyword2 \'\\t8\'\t1\t0\t1\t"8"\t82A0\t"\\t8\\u3042\\\\\\""\tAkG6\t"0"\t"8"\t1\n')
        want = [{"line": 2, "description": "keyword2 '\\t8'", "upper": True, "lower": False, "digits": True,
                 "length": "8", "keyword1_hex": "82A0", "keyword1": b"\x82\xa0", "keyword2": "\t8\u3042\\\"",
                 "password": "AkG6", "keyword2_shown": "0", "length_shown": "8", "digits_after": True}]
        for line in accepted:
            print(f"accepted a malformed row: {line!r}")
        if good != want:
            print(f"a good row read as {good}")
        print(f"{len(rows)} golden rows read, {len(bad) - len(accepted)} of {len(bad)} malformed rows refused")
        return 0 if not accepted and good == want and len(rows) >= 80 and len(bad) >= 15 else 1
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))

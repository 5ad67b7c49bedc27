#!/usr/bin/python3
"""The edit fields as the test data states them (tests/data/fields.tsv), for
Python tests and shell scripts: the byte limits they are meant to have,
which the field table is checked against, so that no test writes a limit of
its own.

As a command:
    fields.py limit CONTROL    prints the field's limit in code page 932 bytes
"""
import os
import sys

PATH = os.path.join(os.path.dirname(os.path.abspath(__file__)), "data", "fields.tsv")


def read(path=PATH):
    """Each field's row by its control's name: {"edtKey1": {"max_bytes": "32", ...}}."""
    with open(path, encoding="utf-8") as table:
        lines = [line.rstrip("\n").split("\t") for line in table if line.strip() and not line.startswith("#")]
    header, rows = lines[0], lines[1:]
    return {row[0]: dict(zip(header, row)) for row in rows}


def byte_limit(control, path=PATH):
    """The field's limit in code page 932 bytes; None for a field without one."""
    value = read(path)[control]["max_bytes"]
    return None if value == "none" else int(value)


if __name__ == "__main__":
    if len(sys.argv) != 3 or sys.argv[1] != "limit":
        sys.exit("usage: fields.py limit CONTROL")
    print(byte_limit(sys.argv[2]))

#!/usr/bin/python3
"""Writes the rows of the keyboard table (tests/data/keyboard_cases.json) as
tab-separated lines, one a row, for the C++ tests that read it:

    keyboard_cases_tsv.py keyboard_cases.json OUTPUT
"""
import json
import sys

with open(sys.argv[1], encoding="utf-8") as f:
    table = json.load(f)
columns = table["columns"]
with open(sys.argv[2], "w", encoding="utf-8", newline="\n") as out:
    out.write("\t".join(columns) + "\n")
    for row in table["rows"]:
        cells = [str(cell) for cell in row]
        if len(cells) != len(columns) or any("\t" in c or "\n" in c for c in cells):
            sys.exit(f"{sys.argv[1]}: a row that does not fit its columns: {row!r}")
        out.write("\t".join(cells) + "\n")

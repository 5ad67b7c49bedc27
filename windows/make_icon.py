#!/usr/bin/env python3
"""Writes a Windows icon file from PNG images, one entry per size, the
images stored as they are (Windows Vista and later read PNG entries).
  make_icon.py OUT.ico IMAGE.png...
"""
import struct
import sys


def png_size(data):
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise SystemExit("not a PNG image")
    return struct.unpack(">II", data[16:24])


def main():
    out, images = sys.argv[1], sys.argv[2:]
    entries = []
    for path in images:
        with open(path, "rb") as f:
            data = f.read()
        width, height = png_size(data)
        entries.append((width, height, data))
    entries.sort(key=lambda e: e[0])
    header = struct.pack("<HHH", 0, 1, len(entries))
    offset = 6 + 16 * len(entries)
    directory = b""
    for width, height, data in entries:
        directory += struct.pack("<BBBBHHII", width % 256, height % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    with open(out, "wb") as f:
        f.write(header + directory + b"".join(e[2] for e in entries))


main()

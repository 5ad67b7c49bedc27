#!/usr/bin/python3
"""Writes a Windows icon (.ico) holding the given PNG files as they are, in
the order given, with nothing else in it (no date), so that the same PNGs give
the same bytes.

    make_ico.py OUT.ico SIZE=FILE.png [SIZE=FILE.png ...]
"""
import struct
import sys


def main(out, specs):
    images = []
    for spec in specs:
        size, path = spec.split("=", 1)
        with open(path, "rb") as f:
            images.append((int(size), f.read()))
    header = struct.pack("<HHH", 0, 1, len(images))
    offset = len(header) + 16 * len(images)
    entries, data = b"", b""
    for size, png in images:
        side = 0 if size >= 256 else size  # 0 stands for 256
        entries += struct.pack("<BBBBHHII", side, side, 0, 0, 1, 32, len(png), offset + len(data))
        data += png
    with open(out, "wb") as f:
        f.write(header + entries + data)


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2:])

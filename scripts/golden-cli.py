#!/usr/bin/python3
"""Runs a kelvaro-cli (any program that behaves as one) on every golden row
whose keywords can be typed, and says how many gave the row's password.

    golden-cli.py path/to/kelvaro-cli path/to/image_pwd_golden.tsv
"""
import os
import subprocess
import sys


def read_text(field):
    body, out, i = field[1:-1], [], 0
    while i < len(body):
        if body[i] == "\\":
            out.append({"t": "\t", "\\": "\\"}[body[i + 1]])
            i += 2
        else:
            out.append(body[i])
            i += 1
    return "".join(out)


def main(cli, golden):
    env = {k: v for k, v in os.environ.items() if not k.startswith("LC_") and k != "LANG"}
    env["LC_ALL"] = "C.UTF-8"
    same = different = 0
    with open(golden, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            if line.startswith("#") or not line.strip():
                continue
            c = line.rstrip("\n").split("\t")
            keyword1 = b"" if c[5] == "-" else bytes.fromhex(c[5])
            typed = subprocess.run(["iconv", "-f", "CP932", "-t", "UTF-8"], input=keyword1, capture_output=True)
            keyword2 = read_text(c[6])
            # Bytes that are no text, and a Keyword2 longer than its field,
            # cannot be typed.
            if typed.returncode != 0 or len(keyword2) > 8:
                continue
            args = ["image", "--length", read_text(c[4])]
            args += [] if c[1] == "1" else ["--no-upper"]
            args += [] if c[2] == "1" else ["--no-lower"]
            args += [] if c[3] == "1" else ["--no-digits"]
            result = subprocess.run([cli, *args], input=typed.stdout + b"\n" + keyword2.encode() + b"\n",
                                    capture_output=True, env=env, timeout=60)
            if result.returncode == 0 and result.stdout.decode() == c[7] + "\n":
                same += 1
            else:
                different += 1
                print(f"line {number} ({c[0]}): expected {c[7]}, got exit {result.returncode} "
                      f"{result.stdout!r} {result.stderr.decode().strip()}")
    print(f"golden rows through kelvaro-cli: {same} gave the row's password, {different} did not")
    return 0 if different == 0 and same > 80 else 1


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:3]))

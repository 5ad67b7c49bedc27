#!/usr/bin/python3
"""Runs a kelvaro-cli (any program that behaves as one) on every golden row
whose keywords can be typed, and says how many gave the row's password.

    golden-cli.py path/to/kelvaro-cli path/to/image_pwd_golden.tsv
"""
import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests"))
import fields  # noqa: E402 (tests/fields.py, the fields' statement in the test data)
import golden  # noqa: E402 (tests/golden.py, the golden file's reader)


def main(cli, golden_file):
    keyword2_max = fields.byte_limit("edtKey2")  # as the test data states it
    env = {k: v for k, v in os.environ.items() if not k.startswith("LC_") and k != "LANG"}
    env["LC_ALL"] = "C.UTF-8"
    same = different = 0
    for row in golden.read(golden_file):
        typed = subprocess.run(["iconv", "-f", "CP932", "-t", "UTF-8"], input=row["keyword1"], capture_output=True)
        keyword2 = row["keyword2"]
        # Bytes that are no text, and a Keyword2 longer than its field,
        # cannot be typed.
        if typed.returncode != 0 or len(keyword2) > keyword2_max:
            continue
        args = ["image", "--length", row["length"]]
        args += [] if row["upper"] else ["--no-upper"]
        args += [] if row["lower"] else ["--no-lower"]
        args += [] if row["digits"] else ["--no-digits"]
        result = subprocess.run([cli, *args], input=typed.stdout + b"\n" + keyword2.encode() + b"\n",
                                capture_output=True, env=env, timeout=60)
        if result.returncode == 0 and result.stdout.decode() == row["password"] + "\n":
            same += 1
        else:
            different += 1
            print(f"line {row['line']} ({row['description']}): expected {row['password']}, got exit "
                  f"{result.returncode} {result.stdout!r} {result.stderr.decode().strip()}")
    print(f"golden rows through kelvaro-cli: {same} gave the row's password, {different} did not")
    return 0 if different == 0 and same > 80 else 1


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:3]))

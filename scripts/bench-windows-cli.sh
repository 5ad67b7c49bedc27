#!/usr/bin/env bash
# kelvaro-cli.exe under Wine against the floor of any console program there:
# `kelvaro-cli.exe image` on a golden row (abc, 12345) beside a minimal
# console program built the same way (bench/windows/minimal_console.cpp:
# reads two lines, writes one). Runs alternate, each timed on a monotonic
# clock from launch until it has exited with its output read, with a Wine
# server kept running, as the tests have; prints the medians and the ratio.
#   scripts/bench-windows-cli.sh [runs]     runs of each program, default 30
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-30}

cmake --preset windows >/dev/null
cmake --build --preset windows --target kelvaro-cli kelvaro_wine_prefix >/dev/null
minimal=build/windows/bench-minimal-console.exe
x86_64-w64-mingw32-g++-posix -std=c++20 -O3 -static -Wl,--no-insert-timestamp \
  -fstack-protector-strong -o "$minimal" bench/windows/minimal_console.cpp

/usr/bin/python3 - "$runs" "$PWD/tests/wine-run.sh" "$PWD/build/windows/wine-prefix" \
  build/windows/cli/kelvaro-cli.exe "$minimal" <<'PY'
import statistics, subprocess, sys, time

runs, wine_run, prefix, cli, minimal = int(sys.argv[1]), *sys.argv[2:6]
programs = [("kelvaro-cli.exe image (abc, 12345)", [cli, "image"]), ("minimal console program", [minimal])]
times = {name: [] for name, _ in programs}
for i in range(runs + 2):
    for name, command in programs:
        start = time.monotonic()
        result = subprocess.run([wine_run, prefix, *command], input=b"abc\n12345\n", capture_output=True)
        elapsed = time.monotonic() - start
        if result.stdout != b"OCaWkicy\n":
            sys.exit(f"{name}: unexpected output {result.stdout!r} {result.stderr!r}")
        if i >= 2:  # the first runs warm the server and the file cache
            times[name].append(elapsed)
medians = {name: statistics.median(t) for name, t in times.items()}
floor = medians["minimal console program"]
print(f"| program (under Wine, {runs} runs each) | median | ratio |")
print("|---|---|---|")
for name, median in medians.items():
    print(f"| {name} | {median * 1000:.1f} ms | {median / floor:.2f}x |")
PY

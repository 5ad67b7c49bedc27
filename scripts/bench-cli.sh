#!/usr/bin/env bash
# kelvaro-cli's start-to-exit time against pwgen, the command-line generator
# users reach for first: `printf 'abc\n12345\n' | kelvaro-cli image` beside
# `pwgen 16 1`; `kelvaro-cli --version`, which loads the same libraries but
# converts nothing, and /bin/true as the floor of starting any process. Runs
# alternate between the programs, each timed on a monotonic clock from launch
# until it has exited with its output read; medians are printed as a Markdown
# table with the ratio to pwgen.
#   scripts/bench-cli.sh [runs]        runs of each program, default 20
# Builds kelvaro-cli in the release preset first (KELVARO_BENCH_NO_BUILD=1
# skips that); KELVARO_CLI overrides its path.
set -euo pipefail
cd "$(dirname "$0")/.."

runs=${1:-20}
cli=${KELVARO_CLI:-build/release/cli/kelvaro-cli}

if [ -z "${KELVARO_BENCH_NO_BUILD:-}" ]; then
  cmake --preset release >/dev/null
  cmake --build --preset release --target kelvaro-cli
fi
[ -x "$cli" ] || { echo "missing: $cli" >&2; exit 1; }
command -v pwgen >/dev/null || { echo "pwgen is missing: bash scripts/deps.sh installs it" >&2; exit 1; }

/usr/bin/python3 - "$runs" "$cli" <<'PY'
import os, statistics, subprocess, sys, time

runs, cli = int(sys.argv[1]), sys.argv[2]
env = {**os.environ, "LC_ALL": "C.UTF-8"}
programs = [
    ("kelvaro-cli image (keywords piped in)", [cli, "image"], b"abc\n12345\n", b"OCaWkicy\n"),
    ("kelvaro-cli --version (no keywords, no iconv)", [cli, "--version"], b"", None),
    ("pwgen 16 1", ["pwgen", "16", "1"], b"", None),
    ("/bin/true", ["/bin/true"], b"", b""),
]

def once(argv, stdin, expected):
    start = time.monotonic_ns()
    result = subprocess.run(argv, input=stdin, capture_output=True, env=env)
    elapsed = time.monotonic_ns() - start
    if result.returncode != 0 or (expected is not None and result.stdout != expected):
        sys.exit(f"{argv[0]} failed: {result.returncode} {result.stdout!r} {result.stderr!r}")
    return elapsed / 1e6

for _, argv, stdin, expected in programs:  # warm the file caches
    once(argv, stdin, expected)
times = {name: [] for name, *_ in programs}
for i in range(runs):
    order = programs if i % 2 == 0 else programs[::-1]
    for name, argv, stdin, expected in order:
        times[name].append(once(argv, stdin, expected))

load = open("/proc/loadavg").read().split()[:3]
pwgen = statistics.median(times["pwgen 16 1"])
print(f"| program | median of {runs} | min | max | ratio to pwgen |")
print("|---|---|---|---|---|")
for name, *_ in programs:
    t = times[name]
    print(f"| {name} | {statistics.median(t):.2f} ms | {min(t):.2f} ms | {max(t):.2f} ms "
          f"| {statistics.median(t) / pwgen:.2f}x |")
print(f"load average {' '.join(load)}, {os.cpu_count()} cores")
PY

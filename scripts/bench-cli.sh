#!/usr/bin/env bash
# kelvaro-cli's start-to-exit time against pwgen, the command-line generator
# users reach for first: `printf 'abc\n12345\n' | kelvaro-cli image` beside
# `pwgen 16 1`; `kelvaro-cli --version`, which loads the same libraries but
# converts nothing, and /bin/true as the floor of starting any process. Runs
# alternate between the programs, each started directly with posix_spawn (no
# shell, no subprocess module around it: both add a millisecond to every
# side and shrink the ratio) and timed on a monotonic clock from launch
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
import os, shutil, statistics, sys, time

runs, cli = int(sys.argv[1]), sys.argv[2]
env = {**os.environ, "LC_ALL": "C.UTF-8"}
devnull = os.open(os.devnull, os.O_WRONLY)
programs = [
    ("kelvaro-cli image (keywords piped in)", [cli, "image"], b"abc\n12345\n", lambda out: out == b"OCaWkicy\n"),
    ("kelvaro-cli --version (no keywords, no iconv)", [cli, "--version"], b"",
     lambda out: out.startswith(b"kelvaro-cli ")),
    ("pwgen 16 1", [shutil.which("pwgen"), "16", "1"], b"", lambda out: len(out) == 17),
    ("/bin/true", ["/bin/true"], b"", lambda out: out == b""),
]

def once(argv, stdin, expected):
    """Starts argv with stdin on a pipe, reads its standard output to the end
    and waits for it; the time from just before the start to its exit."""
    in_r, in_w = os.pipe()
    out_r, out_w = os.pipe()
    os.write(in_w, stdin)  # a few bytes: the pipe holds them before the start
    os.close(in_w)
    actions = [(os.POSIX_SPAWN_DUP2, in_r, 0), (os.POSIX_SPAWN_DUP2, out_w, 1), (os.POSIX_SPAWN_DUP2, devnull, 2)]
    start = time.monotonic_ns()
    pid = os.posix_spawn(argv[0], argv, env, file_actions=actions)
    os.close(in_r)
    os.close(out_w)
    chunks = []
    while chunk := os.read(out_r, 4096):
        chunks.append(chunk)
    _, status = os.waitpid(pid, 0)
    elapsed = time.monotonic_ns() - start
    os.close(out_r)
    out = b"".join(chunks)
    if os.waitstatus_to_exitcode(status) != 0 or (expected is not None and not expected(out)):
        sys.exit(f"{argv[0]} failed: {os.waitstatus_to_exitcode(status)} {out!r}")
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

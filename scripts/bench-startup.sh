#!/usr/bin/env bash
# Start-up benchmark: Kelvaro against qt_floor, an empty Qt window of the same
# size, and against the same window with one line of Japanese text. For each
# run it measures the wall time from launch until the first frame is drawn
# into the window (the figure to compare: a window is shown when it is
# drawn, and a bare window is drawn before the window manager makes it
# viewable, Kelvaro after), until the window is viewable, and the peak
# resident memory (VmHWM) 300 ms later, then stops the program. Runs
# alternate between the programs; medians are printed as a Markdown table at
# the end.
#   scripts/bench-startup.sh [runs]        runs of each program, default 20
# Builds the release preset first (KELVARO_BENCH_NO_BUILD=1 skips that), then
# runs itself again inside a private X server with a window manager.
# KELVARO_BIN, FLOOR_BIN and PROBE_BIN override the programs' paths.
set -euo pipefail
cd "$(dirname "$0")/.."

runs=${1:-20}
build=build/release
kelvaro=${KELVARO_BIN:-$build/window/kelvaro}
floor=${FLOOR_BIN:-$build/bench/startup/qt_floor}
probe=${PROBE_BIN:-$build/bench/startup/startup_probe}
settle_ms=300

if [ -z "${KELVARO_BENCH_IN_X:-}" ]; then
  if [ -z "${KELVARO_BENCH_NO_BUILD:-}" ]; then
    cmake --preset release >/dev/null
    cmake --build --preset release --target kelvaro qt_floor startup_probe
  fi
  for program in "$kelvaro" "$floor" "$probe"; do
    [ -x "$program" ] || { echo "missing: $program" >&2; exit 1; }
  done
  KELVARO_BENCH_IN_X=1 exec tests/run-in-x.sh bash "$0" "$runs"
fi

out=$build/bench-startup
rm -rf "$out"
mkdir -p "$out"
# A runtime folder of its own, so that Qt does not warn about a missing one.
XDG_RUNTIME_DIR=$(mktemp -d)
export XDG_RUNTIME_DIR
trap 'rm -rf "$XDG_RUNTIME_DIR"' EXIT

measure() {  # name title program [args...]
  local name=$1
  shift
  "$probe" "$1" "$settle_ms" "${@:2}" >>"$out/$name.txt" 2>>"$out/$name.log"
}

load_before=$(cut -d' ' -f1-3 /proc/loadavg)

# One discarded run of each, so that both start with warm file caches.
"$probe" "Kelvaro" "$settle_ms" "$kelvaro" >/dev/null 2>>"$out/kelvaro.log"
"$probe" "Kelvaro floor" "$settle_ms" "$floor" >/dev/null 2>>"$out/qt_floor.log"

for ((i = 1; i <= runs; i++)); do
  if ((i % 2)); then
    measure kelvaro "Kelvaro" "$kelvaro"
    measure qt_floor "Kelvaro floor" "$floor"
    measure qt_floor_text "Kelvaro floor" "$floor" text
  else
    measure qt_floor_text "Kelvaro floor" "$floor" text
    measure qt_floor "Kelvaro floor" "$floor"
    measure kelvaro "Kelvaro" "$kelvaro"
  fi
  printf '.' >&2
done
echo >&2
for name in kelvaro qt_floor qt_floor_text; do
  [ -s "$out/$name.log" ] && { echo "$name wrote to stderr:"; sort "$out/$name.log" | uniq -c; }
done

median() {  # file key
  sed -n "s/.*\b$2=\([0-9.]*\).*/\1/p" "$1" | sort -g |
    awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
row() {  # label key divisor decimals
  local k f t
  k=$(median "$out/kelvaro.txt" "$2")
  f=$(median "$out/qt_floor.txt" "$2")
  t=$(median "$out/qt_floor_text.txt" "$2")
  awk -v l="$1" -v k="$k" -v f="$f" -v t="$t" -v d="$3" -v p="$4" \
    'BEGIN { printf "| %s | %.*f | %.*f | %.2f | %.*f | %.2f |\n", l, p, k / d, p, f / d, k / f, p, t / d, k / t }'
}

cpu=$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n1)
qt=$(dpkg-query -W -f '${Version}' libqt6core6 2>/dev/null || echo unknown)
echo
echo "Start-up, $runs runs of each, alternating; medians. Raw runs: $out/"
echo
echo "| measure | kelvaro | qt_floor | kelvaro / floor | qt_floor text | kelvaro / floor text |"
echo "|---|---:|---:|---:|---:|---:|"
row "launch to the first frame drawn into the window (ms)" frame_ms 1 1
row "launch to window viewable (ms)" map_ms 1 1
row "peak resident memory, VmHWM ${settle_ms} ms after (MiB)" hwm_kib 1024 1
row "VmHWM when viewable (MiB)" hwm_mapped_kib 1024 1
row "CPU time, user+system, ${settle_ms} ms after (ms)" cpu_ms 1 0
echo
echo "Machine: $(nproc) CPUs ($cpu), $(uname -r), Qt $qt, Xvfb + openbox, release build;"
echo "load average (1, 5, 15 min) before: $load_before, after: $(cut -d' ' -f1-3 /proc/loadavg)."

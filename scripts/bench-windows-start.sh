#!/usr/bin/env bash
# Start-up benchmark of kelvaro.exe under Wine: the wall time from launch
# until its window is shown (mapped and viewable in the X server, right after
# its first paint), against a minimal Win32 window of the same size showing
# one line of Japanese (bench/windows/minimal_window.cpp), in the same Wine
# prefix and server, runs alternating. Medians and their ratio are printed.
#   scripts/bench-windows-start.sh [runs]     runs of each, default 15
# Builds the windows preset's kelvaro.exe first (KELVARO_BENCH_NO_BUILD=1
# skips that), then runs itself again in a private X server with openbox.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-15}
build=build/windows
out=$build/bench-windows-start

if [ -z "${KELVARO_BENCH_IN_X:-}" ]; then
  if [ -z "${KELVARO_BENCH_NO_BUILD:-}" ]; then
    cmake --preset windows >/dev/null
    cmake --build --preset windows --target kelvaro
  fi
  rm -rf "$out"
  mkdir -p "$out"
  # Built as kelvaro.exe is (and as the console benchmark's minimal program):
  # the stack protector's start, a random guard from the system's provider,
  # is about 6 ms of any such program's start under Wine.
  x86_64-w64-mingw32-g++-posix -std=c++20 -O3 -static -Wl,--no-insert-timestamp -fstack-protector-strong \
    -municode -mwindows bench/windows/minimal_window.cpp -o "$out/minimal_window.exe"
  KELVARO_BENCH_IN_X=1 exec tests/run-in-x.sh bash "$0" "$runs"
fi

export WINEPREFIX=$PWD/$out/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" WINEARCH=win64
tests/windows/make-prefix.sh "$WINEPREFIX" "$PWD/$build/wine-prefix"
wineserver -p  # kept running between the runs, as on a desktop
trap 'wineserver -k 2>/dev/null || true' EXIT

now_ms() { echo $(($(date +%s%N) / 1000000)); }

run() {  # run NAME TITLE PROGRAM: one start, its time appended to NAME.txt
  local start shown window
  start=$(now_ms)
  wine "$3" >/dev/null 2>&1 &
  local pid=$!
  # Polled here: xdotool's own --sync looks only every half second.
  local deadline=$((SECONDS + 60))
  until window=$(xdotool search --onlyvisible --name "^$2\$" 2>/dev/null | head -n1) && [ -n "$window" ]; do
    [ "$SECONDS" -lt "$deadline" ] || { echo "no window $2" >&2; exit 1; }
  done
  shown=$(now_ms)
  echo $((shown - start)) >>"$out/$1.txt"
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  # Until the window is gone from the X server, the next search would find it.
  while xdotool search --onlyvisible --name "^$2\$" >/dev/null 2>&1; do sleep 0.02; done
}

kelvaro=$build/windows/kelvaro.exe minimal=$out/minimal_window.exe
# One discarded run of each, so that both start with warm caches.
run warmup Kelvaro "$kelvaro"
run warmup "Kelvaro minimal" "$minimal"
for ((i = 1; i <= runs; i++)); do
  if ((i % 2)); then
    run kelvaro Kelvaro "$kelvaro"
    run minimal "Kelvaro minimal" "$minimal"
  else
    run minimal "Kelvaro minimal" "$minimal"
    run kelvaro Kelvaro "$kelvaro"
  fi
done

median() { sort -n "$1" | awk '{ a[NR] = $1 } END { print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2 }'; }
k=$(median "$out/kelvaro.txt") m=$(median "$out/minimal.txt")
echo "| program | launch to window shown, median of $runs |"
echo "|---|---|"
echo "| kelvaro.exe | $k ms |"
echo "| minimal Win32 window, one Japanese line | $m ms |"
echo "ratio: $(awk -v k="$k" -v m="$m" 'BEGIN { printf "%.2f", k / m }')× (load before: $(cut -d' ' -f1-3 /proc/loadavg))"

#!/usr/bin/env bash
# Screenshots of kelvaro.exe under Wine at 96 and 144 dpi, in Japanese and
# in English, each with the hint of Keyword1 shown:
#   scripts/windows-screenshots.sh [FOLDER]     default /tmp/winshots
# Uses the windows preset's build (kelvaro.exe, kelvaro_probe.exe).
set -euo pipefail
cd "$(dirname "$0")/.."
folder=${1:-/tmp/winshots}
build=$PWD/build/windows
if [ -z "${KELVARO_SHOTS_IN_X:-}" ]; then
  mkdir -p "$folder"
  tests/windows/make-prefix.sh "$build/shots-prefix" "$build/wine-prefix"
  KELVARO_SHOTS_IN_X=1 exec tests/run-in-x.sh bash "$0" "$(cd "$folder" && pwd)"
fi
source_dir=$PWD kelvaro_exe=$build/windows/kelvaro.exe probe_exe=$build/tests/windows/kelvaro_probe.exe
prefix_template=$build/shots-prefix
for dpi in 96 144; do
  for locale in ja_JP.UTF-8 en_US.UTF-8; do
    work=$(mktemp -d -p "$build")
    (
      source tests/windows/wine-session.sh
      use_prefix "$dpi"
      start_kelvaro "$locale"
      read -r x y < <(probe center chkToolTip)
      xdotool mousemove "$x" "$y" click 1
      settle
      read -r x y < <(probe center edtKey1)
      xdotool mousemove "$x" "$y"
      for _ in $(seq 100); do [ -n "$(probe tips)" ] && break; sleep 0.1; done
      eval "$(xdotool getwindowgeometry --shell "$window")"
      import -window root -crop "$((WIDTH + 200))x$((HEIGHT + 80))+$((X - 10))+$((Y - 40))" \
        "$folder/window-${dpi}dpi-${locale%%_*}.png"
      xdotool key --clearmodifiers alt+q
      wait_exit
    )
    rm -rf "$work"
  done
done
ls "$folder"

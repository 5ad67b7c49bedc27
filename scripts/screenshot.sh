#!/usr/bin/env bash
# Takes screenshots of Kelvaro's window, frame included, at 96 and 144 dpi,
# each in its own X server with a window manager. Builds nothing.
#   scripts/screenshot.sh [path/to/kelvaro [output folder]]
# The program defaults to build/release/window/kelvaro, then
# build/debug/window/kelvaro; the folder to screenshots/. Writes
# kelvaro-96dpi.png and kelvaro-144dpi.png, prints their sizes and fails when a
# window's client area is not its design size (window/Main.ui.in) scaled by
# the density.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)

# Run inside the X server by the outer part below: grabs one window.
#   screenshot.sh --grab DPI KELVARO PNG
if [ "${1:-}" = "--grab" ]; then
  dpi=$2 kelvaro=$3 png=$4
  case $dpi in
    96) ratio=1 ;;
    144) ratio=1.5 ;;  # a device pixel ratio of 1.5
    *) echo "no expected size for $dpi dpi" >&2; exit 2 ;;
  esac
  # The design size scaled, halves rounded up (as Qt rounds them).
  read -r want_w want_h < <(python3 "$root/layout/make_layout.py" --size |
    python3 -c "import sys; print(*(int(float(v) * $ratio + 0.5) for v in sys.stdin.read().split()))")

  # The pointer stays off the window, so that no hint pops up in the picture.
  xdotool mousemove 0 0
  "$kelvaro" >/dev/null 2>&1 &
  pid=$!
  trap 'kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true' EXIT
  # Only a failure waits this long; a loaded machine can be slow to show it.
  wait_secs=60
  window=$(timeout "$wait_secs" xdotool search --sync --all --onlyvisible --pid "$pid" --name '^Kelvaro$' | head -n1) || true
  [ -n "$window" ] || { echo "no window titled Kelvaro appeared" >&2; exit 1; }
  timeout "$wait_secs" xdotool windowactivate --sync "$window" >/dev/null || { echo "cannot activate the window" >&2; exit 1; }

  # Grabs until two grabs in a row hold the same pixels and show more than a
  # blank area: the window has been painted and has settled.
  tmp=$(mktemp --suffix=.png)
  previous="" settled=0 deadline=$((SECONDS + wait_secs))
  while [ "$SECONDS" -lt "$deadline" ]; do
    import -window "$window" -frame "$tmp"
    signature=$(identify -format '%#' "$tmp")
    colours=$(identify -format '%k' "$tmp")
    if [ "$signature" = "$previous" ] && [ "$colours" -gt 16 ]; then settled=1; break; fi
    previous=$signature
    sleep 0.2
  done
  [ "$settled" = 1 ] || { rm -f "$tmp"; echo "the window did not settle for a screenshot" >&2; exit 1; }
  mv "$tmp" "$png"
  chmod 0644 "$png"

  # The client area in physical pixels, and the frame the window manager adds.
  client_w=$(xwininfo -id "$window" | awk '/^ +Width:/ { print $2 }')
  client_h=$(xwininfo -id "$window" | awk '/^ +Height:/ { print $2 }')
  read -r left right top bottom < <(xprop -id "$window" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
  png_size=$(identify -format '%wx%h' "$png")
  framed_size="$((client_w + left + right))x$((client_h + top + bottom))"

  echo "$(basename "$png"): ${png_size} with the frame, client area ${client_w}x${client_h}" \
       "(expected ${want_w}x${want_h}), frame left ${left} right ${right} top ${top} bottom ${bottom}"
  status=0
  if [ "$client_w" != "$want_w" ] || [ "$client_h" != "$want_h" ]; then
    echo "  wrong client area at $dpi dpi" >&2
    status=1
  fi
  if [ "$png_size" != "$framed_size" ]; then
    echo "  the picture is not the client area plus the frame ($framed_size)" >&2
    status=1
  fi
  exit "$status"
fi

kelvaro=${1:-}
if [ -z "$kelvaro" ]; then
  kelvaro=$root/build/release/window/kelvaro
  [ -x "$kelvaro" ] || kelvaro=$root/build/debug/window/kelvaro
fi
[ -x "$kelvaro" ] || { echo "no kelvaro program at $kelvaro; build it first" >&2; exit 2; }
out=${2:-$root/screenshots}
mkdir -p "$out"
kelvaro=$(realpath "$kelvaro")
out=$(realpath "$out")

failed=0
for dpi in 96 144; do
  png=$out/kelvaro-${dpi}dpi.png
  rm -f "$png"
  "$root/tests/run-in-x.sh" --dpi "$dpi" "$(realpath "$0")" --grab "$dpi" "$kelvaro" "$png" || failed=1
  [ -s "$png" ] || { echo "no screenshot written at $png" >&2; failed=1; }
done
exit "$failed"

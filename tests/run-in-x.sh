#!/usr/bin/env bash
# Runs a command inside its own X server (Xvfb) with a window manager
# (openbox), so that window tests see activation, focus, keys and a clipboard
# as on a desktop. Each test gets its own server; both are stopped afterwards.
#   tests/run-in-x.sh [--dpi N] command args...
set -euo pipefail

dpi=96
if [ "${1:-}" = "--dpi" ]; then dpi=$2; shift 2; fi

# How long the server and the window manager may take to start. Only a failure
# waits this long; a loaded machine can be slow.
start_secs=60

# Polls a command until it succeeds or start_secs have passed.
wait_for() {
  local deadline=$((SECONDS + start_secs))
  until "$@"; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.05
  done
}

workdir=$(mktemp -d)
cleanup() {
  [ -n "${wm_pid:-}" ] && kill "$wm_pid" 2>/dev/null || true
  [ -n "${x_pid:-}" ] && kill "$x_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$workdir"
}
trap cleanup EXIT

# Xvfb picks a free display itself and writes its number to the descriptor.
exec 3>"$workdir/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -dpi "$dpi" >"$workdir/xvfb.log" 2>&1 &
x_pid=$!
exec 3>&-
wait_for test -s "$workdir/display" || { echo "Xvfb did not start" >&2; cat "$workdir/xvfb.log" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$workdir/display")"

HOME="$workdir" openbox --sm-disable >"$workdir/openbox.log" 2>&1 &
wm_pid=$!
# The window manager is ready once it owns the screen's WM selection; without
# it no window becomes active, so a test would only fail later and less clearly.
wm_ready() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
wait_for wm_ready || { echo "openbox did not start" >&2; cat "$workdir/openbox.log" >&2; exit 1; }

# Qt takes the screen density from Xft.dpi, not from the X server. Set after
# the window manager has started, as its start-up replaces the resources.
echo "Xft.dpi: $dpi" | xrdb -nocpp -merge

export QT_QPA_PLATFORM=xcb
"$@"

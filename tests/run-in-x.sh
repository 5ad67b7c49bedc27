#!/usr/bin/env bash
# Runs a command inside its own X server (Xvfb) with a window manager
# (openbox), so that window tests see activation, focus, keys and a clipboard
# as on a desktop. Each test gets its own server; both are stopped afterwards.
#   tests/run-in-x.sh [--dpi N] command args...
set -euo pipefail

dpi=96
if [ "${1:-}" = "--dpi" ]; then dpi=$2; shift 2; fi

# Without the X test bench (a build with only the build dependencies) every
# window test is skipped, saying what is missing (exit 77: their
# SKIP_RETURN_CODE).
for tool in Xvfb xauth openbox xprop xrdb xmessage xdotool xclip; do
  command -v "$tool" >/dev/null 2>&1 ||
    { echo "SKIP: $tool is missing (the X test bench): bash scripts/deps.sh test installs it"; exit 77; }
done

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

# Only holders of this cookie may connect, as with xvfb-run: other local
# users cannot reach a test's windows, keys or clipboard. The server takes
# every cookie in its file whatever display it names; the clients look one up
# by display, so the entry for the display chosen is added below.
export XAUTHORITY="$workdir/Xauthority"
cookie=$(od -An -tx1 -N16 /dev/urandom | tr -d ' \n')
: >"$XAUTHORITY"
xauth -q -f "$XAUTHORITY" add :0 . "$cookie"

# Xvfb picks a free display itself and writes its number to the descriptor
# once it accepts clients. -noreset: the readiness check below is the first
# client, and the server would otherwise reset when it leaves.
exec 3>"$workdir/display"
Xvfb -displayfd 3 -auth "$XAUTHORITY" -noreset -screen 0 1280x1024x24 -nolisten tcp -dpi "$dpi" \
  >"$workdir/xvfb.log" 2>&1 &
x_pid=$!
exec 3>&-

# What the X server and its display look like, for a start that failed.
x_report() {
  echo "display number written: \"$(cat "$workdir/display" 2>/dev/null)\"; DISPLAY=\"${DISPLAY:-}\"" >&2
  if kill -0 "$x_pid" 2>/dev/null; then echo "Xvfb (pid $x_pid) is running" >&2; else echo "Xvfb (pid $x_pid) has exited" >&2; fi
  [ -n "${number:-}" ] && echo "lock /tmp/.X$number-lock: $(tr -d ' ' <"/tmp/.X$number-lock" 2>&1)" >&2
  echo "Xvfb's log:" >&2
  sed 's/^/  | /' "$workdir/xvfb.log" >&2
}

# The number is complete with its line end (Xvfb writes the two apart).
number_written() { grep -q '^[0-9][0-9]*$' "$workdir/display" && [ "$(tail -c1 "$workdir/display" | od -An -c | tr -d ' ')" = '\n' ]; }
wait_for number_written || { echo "Xvfb did not start" >&2; x_report; exit 1; }
number=$(head -n1 "$workdir/display")
export DISPLAY=":$number"
xauth -q -f "$XAUTHORITY" add "$DISPLAY" . "$cookie"
# Our server answers with our cookie before anything else starts.
x_ready() { xprop -root _XKB_RULES_NAMES >/dev/null 2>&1; }
wait_for x_ready || { echo "the X server on $DISPLAY does not answer" >&2; x_report; exit 1; }

HOME="$workdir" openbox --sm-disable >"$workdir/openbox.log" 2>&1 &
wm_pid=$!
# The window manager is ready once it owns the screen's WM selection; without
# it no window becomes active, so a test would only fail later and less clearly.
wm_ready() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
wait_for wm_ready || {
  echo "openbox did not start" >&2
  sed 's/^/  | /' "$workdir/openbox.log" >&2
  x_report
  exit 1
}

# openbox owns the selection before it has finished starting, and a window
# mapped in between is never managed: with a cold font cache, which makes
# that start long (its theme's fonts are indexed first), the first test
# window stayed unmapped. So ready means that a window mapped now is managed:
# a probe window is mapped, again while its request may have been lost, until
# openbox lists it; then it is closed, and the test starts on an empty desktop.
clients() { xprop -root _NET_CLIENT_LIST 2>/dev/null | grep -q 'window id # 0x'; }
no_clients() { ! clients; }
probe_managed() {
  local probe managed=1 retry=$((SECONDS + 2))
  xmessage -name kelvaro-wm-probe probe >/dev/null 2>&1 &
  probe=$!
  until clients; do
    [ "$SECONDS" -lt "$retry" ] && kill -0 "$probe" 2>/dev/null || { managed=0; break; }
    sleep 0.05
  done
  kill "$probe" 2>/dev/null || true
  wait "$probe" 2>/dev/null || true
  [ "$managed" = 1 ]
}
wait_for probe_managed && wait_for no_clients || {
  echo "openbox does not manage a window mapped on $DISPLAY" >&2
  sed 's/^/  | /' "$workdir/openbox.log" >&2
  x_report
  exit 1
}

# Qt takes the screen density from Xft.dpi, not from the X server. Set after
# the window manager has started, as its start-up replaces the resources.
echo "Xft.dpi: $dpi" | xrdb -nocpp -merge

export QT_QPA_PLATFORM=xcb
"$@"

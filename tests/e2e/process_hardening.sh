#!/usr/bin/env bash
# Checks the running kelvaro binary: its core file limit is 0, and a process of
# the same unprivileged user cannot attach to it with ptrace (while it can
# attach to an ordinary process, which shows the check means something).
# Needs an X server (run it through tests/run-in-x.sh). Exit 77: ptrace is not
# available on this machine at all, so nothing can be shown.
# Given kelvaro-cli too, checks that it, waiting for its keywords, has the
# same core file limit and is not dumpable either.
#   tests/e2e/process_hardening.sh path/to/kelvaro path/to/ptrace_probe [path/to/kelvaro-cli]
set -euo pipefail

if [ $# -ne 2 ] && [ $# -ne 3 ]; then
  echo "usage: $0 path/to/kelvaro path/to/ptrace_probe [path/to/kelvaro-cli]" >&2
  exit 2
fi
kelvaro=$1
probe=$2
cli=${3:-}
[ -n "${DISPLAY:-}" ] || { echo "DISPLAY is not set; run through tests/run-in-x.sh" >&2; exit 2; }

# Root may attach to anything: the processes run as an unprivileged user,
# which is given its own copy of the X server's cookie.
as_user=()
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
if [ "$(id -u)" -eq 0 ]; then
  as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
  # The build tree may lie where that user cannot reach (under /root, say):
  # the programs run from copies in its own folder.
  mkdir "$home/bin"
  for program in "$kelvaro" "$probe" ${cli:+"$cli"}; do cp "$program" "$home/bin/"; done
  kelvaro=$home/bin/$(basename "$kelvaro") probe=$home/bin/$(basename "$probe")
  [ -n "$cli" ] && cli=$home/bin/$(basename "$cli")
  # Without the cookie another user cannot reach the test's X server.
  if "${as_user[@]}" env -u XAUTHORITY HOME=/nonexistent xprop -root >/dev/null 2>&1; then
    echo "FAIL a user without the cookie can connect to the test's X server"
    exit 1
  fi
  echo "PASS a user without the cookie cannot connect to the test's X server"
  if [ -n "${XAUTHORITY:-}" ]; then
    cp "$XAUTHORITY" "$home/Xauthority"
    export XAUTHORITY=$home/Xauthority
  fi
  chown -R nobody:nogroup "$home"
fi
chmod 700 "$home"
export HOME=$home XDG_RUNTIME_DIR=$home
# What the programs say on standard error, shown when a check fails.
errors=$home/stderr.log
show_errors() { [ -s "$errors" ] && sed 's/^/  stderr: /' "$errors" >&2 || true; }

# Starts `command` under the probe; sets probe_pid, target (the command's pid)
# and the coprocess's descriptors.
start_probed() {
  coproc PROBE { "${as_user[@]}" "$probe" "$@" 2>>"$errors"; }
  probe_pid=$PROBE_PID
  read -r -t 60 target <&"${PROBE[0]}" || { echo "the probe did not start" >&2; show_errors; return 1; }
}

# Asks the probe to attach; prints its answer and waits for it to end.
attach_result() {
  local answer
  echo go >&"${PROBE[1]}"
  read -r -t 30 answer <&"${PROBE[0]}" || answer="no answer"
  wait "$probe_pid" 2>/dev/null || true
  printf '%s' "$answer"
}

failed=0

# Passes when the program's core file limit is 0, soft and hard.
check_no_core() {
  local name=$1 pid=$2 core
  core=$(awk '/^Max core file size/ { print $5, $6 }' "/proc/$pid/limits")
  if [ "$core" = "0 0" ]; then
    echo "PASS $name's core file limit is 0 (soft and hard)"
  else
    echo "FAIL $name's core file limit is \"$core\", expected \"0 0\""
    failed=1
  fi
}

# An ordinary process of the same user: the probe can attach.
start_probed sleep 60
control=$(attach_result)
if [ "$control" != "attached" ]; then
  echo "SKIP ptrace is not available here (an ordinary process: $control)"
  exit 77
fi
echo "PASS the probe attaches to an ordinary process of the same user"

start_probed "$kelvaro"
window=$(timeout 60 xdotool search --sync --all --onlyvisible --pid "$target" --name '^Kelvaro$' | head -n1) || true
if [ -z "$window" ]; then
  echo "FAIL no window titled Kelvaro appeared" >&2
  show_errors
  attach_result >/dev/null
  exit 1
fi

check_no_core kelvaro "$target"

result=$(attach_result)
case $result in
  refused:*) echo "PASS a process of the same user cannot attach ($result)" ;;
  *) echo "FAIL a process of the same user could attach to kelvaro ($result)"; failed=1 ;;
esac

if [ -n "$cli" ]; then
  # kelvaro-cli waits on a pipe for its keywords. A process that is not
  # dumpable has its /proc files owned by root, whoever runs it.
  fifo=$home/keywords
  mkfifo "$fifo"
  [ "$(id -u)" -eq 0 ] && chown nobody:nogroup "$fifo"
  "${as_user[@]}" "$cli" image <"$fifo" >/dev/null 2>>"$errors" &
  cli_pid=$!
  exec 4>"$fifo"
  deadline=$((SECONDS + 30)) owner=""
  while [ "$SECONDS" -lt "$deadline" ]; do
    [ "$(cat "/proc/$cli_pid/comm" 2>/dev/null)" = kelvaro-cli ] && owner=$(stat -c %U "/proc/$cli_pid/environ") &&
      [ "$owner" = root ] && break
    sleep 0.05
  done
  if [ "$owner" = root ]; then
    echo "PASS kelvaro-cli is not dumpable (its /proc files are root's)"
  else
    echo "FAIL kelvaro-cli is dumpable (its /proc files are owned by \"$owner\")"
    failed=1
  fi
  check_no_core kelvaro-cli "$cli_pid"
  exec 4>&-
  wait "$cli_pid" 2>/dev/null || true
fi
exit "$failed"

#!/usr/bin/env bash
# What Debian 12's clipboard manager CopyQ does with a password Kelvaro
# copied, as the README says: by default it keeps it in its history; with the
# README's automatic command (taken from the README itself) it ignores data
# carrying x-kde-passwordManagerHint, while it still keeps plain text.
# Exit 77 (skipped) where copyq is not installed.
#   clipboard_manager_test.sh <kelvaro> <README.md>    (inside run-in-x.sh)
set -uo pipefail

if [ -z "${KELVARO_COPYQ_SESSION:-}" ]; then
  command -v copyq >/dev/null || { echo "SKIP copyq is not installed"; exit 77; }
  exec env KELVARO_COPYQ_SESSION=1 dbus-run-session -- bash "$0" "$@"
fi
kelvaro=$1
readme=$2

# CopyQ keeps its settings and history in the home folder: a scratch one.
export HOME=$(mktemp -d) LC_ALL=C.UTF-8
unset XDG_CONFIG_HOME XDG_DATA_HOME
pids=()
cleanup() {
  copyq exit >/dev/null 2>&1
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$HOME"
}
trap cleanup EXIT

failures=0
pass() { echo "PASS $*"; }
fail() { echo "FAIL $*"; failures=$((failures + 1)); }

# Only a failure waits this long.
wait_for() {
  local deadline=$((SECONDS + 120))
  until "$@" >/dev/null 2>&1; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.1
  done
}
history() {
  local i count
  count=$(copyq count) || return 1
  for ((i = 0; i < count; ++i)); do copyq read "$i"; echo; done
}
# Read whole before grep: grep -q stops reading at its match, and under
# pipefail the writer's broken pipe would fail the check.
in_history() { local all; all=$(history) && grep -qx "$1" <<<"$all"; }
copy_plain() { printf %s "$1" | xclip -selection clipboard -i; }
clipboard_marked() {
  local targets; targets=$(xclip -o -selection clipboard -t TARGETS) && grep -qx x-kde-passwordManagerHint <<<"$targets"
}

copyq >"$HOME/copyq.log" 2>&1 &
pids+=($!)
wait_for copyq count || { echo "FAIL copyq did not start"; cat "$HOME/copyq.log"; exit 1; }

# Kelvaro makes the README's check password and copies it (Alt+G, Alt+C).
"$kelvaro" >"$HOME/kelvaro.log" 2>&1 &
pids+=($!)
window=$(timeout 120 xdotool search --sync --onlyvisible --name '^Kelvaro$' | head -n1)
[ -n "$window" ] || { echo "FAIL the window did not show"; cat "$HOME/kelvaro.log"; exit 1; }
copy_password() {  # keyword2
  xdotool windowactivate --sync "$window"
  xdotool key alt+1 ctrl+a BackSpace; xdotool type hello
  xdotool key alt+2 ctrl+a BackSpace; xdotool type "$1"
  xdotool key alt+g alt+c
  wait_for clipboard_marked
}

# By default: kept.
copy_plain plain-before
wait_for in_history plain-before || fail "CopyQ keeps plain text"
copy_password 123
if wait_for in_history MhMwxZvZ; then pass "by default CopyQ keeps the copied password"; else fail "by default CopyQ keeps the copied password"; fi

# The README's command, as printed there (indented in a list).
command=$(sed -n "/^  copyq eval -- 'setCommands/,/^  Remove=true'\$/p" "$readme" | sed 's/^  //')
[ -n "$command" ] || { echo "FAIL the README holds no CopyQ command"; exit 1; }
eval "$command" || fail "the README's CopyQ command runs"
# A second command before it notes in a tab of its own each time CopyQ sees
# such data, so that the test knows CopyQ looked at the password before
# checking that it kept nothing.
note=$(cat <<'INI'
[Command]
Name=note secret data
Automatic=true
Input=x-kde-passwordManagerHint
Command=copyq tab seen add secret-seen
INI
)
copyq eval -- 'setCommands(importCommands(arguments[1]).concat(commands()))' "$note"
seen() { [ "$(copyq tab seen count 2>/dev/null)" -ge 1 ]; }

copy_password 124  # n42esUN5
if wait_for seen; then pass "CopyQ saw the marked password"; else fail "CopyQ saw the marked password"; fi
copy_plain plain-after
wait_for in_history plain-after || fail "CopyQ still keeps plain text"
if in_history n42esUN5; then fail "with the command CopyQ keeps no history of the password"; else
  pass "with the command CopyQ keeps no history of the password"; fi

copyq exit >/dev/null 2>&1
wait "${pids[0]}" 2>/dev/null
if grep -qa n42esUN5 "$HOME"/.config/copyq/copyq_tab_*.dat; then fail "nor writes it to disk"; else pass "nor writes it to disk"; fi
[ "$failures" -eq 0 ] || { echo "--- copyq's log"; cat "$HOME/copyq.log"; copyq eval 'print(JSON.stringify(commands()))' 2>/dev/null; exit 1; }

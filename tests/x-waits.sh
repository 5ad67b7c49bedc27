# The waits and reads that a test's session with a Kelvaro window shares,
# whether the Linux window (tests/x-session.sh) or the Windows one under Wine
# (tests/windows/wine-session.sh) sources it: the program's window appearing,
# the program ending, the X clipboard. Before sourcing: wait_secs, and
# kelvaro_pid once the program is started; kelvaro_name names it in messages.

kelvaro_name=${kelvaro_name:-kelvaro}

# What the X clipboard holds as text (empty when nobody owns it); the options
# given go to xclip (`clipboard -t TARGETS`).
clipboard() { xclip -o -selection clipboard "$@" 2>/dev/null || true; }

# Waits for a visible window titled Kelvaro, the xdotool search options given
# narrowing the search (`--all --pid PID`), puts its id in window and
# activates it. A search ends early when a window it walks goes away (an X
# error, BadWindow, as the last program's window is destroyed): it is asked
# again until the time is up.
#   activate_kelvaro_window [SEARCH_OPTION...]
activate_kelvaro_window() {
  local deadline=$((SECONDS + wait_secs))
  window=""
  while [ -z "$window" ] && [ "$SECONDS" -lt "$deadline" ]; do
    window=$(timeout "$((deadline - SECONDS))" xdotool search --sync "$@" --onlyvisible --name '^Kelvaro$' | head -n1) || true
    [ -n "$window" ] || sleep 0.1
  done
  [ -n "$window" ] || { echo "  no window titled Kelvaro appeared" >&2; return 1; }
  timeout "$wait_secs" xdotool windowactivate --sync "$window" >/dev/null || { echo "  cannot activate the window" >&2; return 1; }
}

# Waits for the program to end and puts its exit code in exit_code; fails when it hangs.
wait_exit() {
  local deadline=$((SECONDS + wait_secs))
  while kill -0 "$kelvaro_pid" 2>/dev/null; do
    [ "$SECONDS" -lt "$deadline" ] || { echo "  $kelvaro_name did not exit within ${wait_secs} s" >&2; return 1; }
    sleep 0.05
  done
  exit_code=0
  wait "$kelvaro_pid" || exit_code=$?
  kelvaro_pid=""
}

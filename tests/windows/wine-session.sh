# The steps of a session with kelvaro.exe under Wine, for the Windows window's
# tests (source it, inside tests/run-in-x.sh): a private Wine prefix, the
# program started and its window activated, keys and the pointer through
# xdotool, the window read back through kelvaro_probe.exe. Needs, before
# sourcing: source_dir, kelvaro_exe, probe_exe, prefix_template (made by
# make-prefix.sh). Gives the test its own folder, work, which it removes at
# the end with Wine. Every wait ends when its condition holds; only a failure
# waits the whole wait_secs.

wait_secs=${KELVARO_WAIT_SECS:-60}
kelvaro_pid=""
kelvaro_name=kelvaro.exe
# The window's, the program's end and the clipboard's waits and reads.
source "$(dirname "${BASH_SOURCE[0]}")/../x-waits.sh"
export LC_ALL=C.UTF-8
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" WINEARCH=win64

# The test's own prefix, at the given density: a copy of the run's template
# (link-prefix.sh: hard links, but for the registry). The density is written
# into that copy before any Wine program runs in the prefix (a `wine reg add`
# here cost a Wine start-up and its server's end, seconds of each test).
#   use_prefix DPI
use_prefix() {
  export WINEPREFIX="$work/prefix"
  [ -d "$WINEPREFIX" ] || "$source_dir/tests/windows/link-prefix.sh" "$prefix_template" "$WINEPREFIX"
  python3 "$source_dir/tests/windows/reg-set.py" "$WINEPREFIX/user.reg" 'Control Panel\Desktop' LogPixels dword "$1"
}

# Gives every character of the texts outside the keyboard map a key of its
# own, before Wine starts (so before use_prefix). xdotool would otherwise
# remap a spare key for each such character as it types it, and Wine, which
# reads the map into its key tables, lost the first character of a text.
# Wine gives a key whose keysym has no Windows key one of its spare virtual
# keys, in keycode order, and has about 18: the empty keycodes come after
# keys that use them up, and a character there never arrived. So the keys
# are the lowest the tests never press: F1 to F12 and the keypad's digits.
#   map_characters TEXT...
map_characters() {
  local keysyms keycodes i
  local -a changes=()
  mapfile -t keysyms < <(python3 -c '
import sys
for keysym in sorted({"U%04X" % ord(c) for c in "".join(sys.argv[1:]) if ord(c) > 127}): print(keysym)' "$@")
  mapfile -t keycodes < <(xmodmap -pke |
    awk '$4 ~ /^(F([1-9]|1[0-2])|KP_(Insert|End|Down|Next|Left|Begin|Right|Home|Up|Prior))$/ { print $2 }' | sort -n)
  [ "${#keysyms[@]}" -le "${#keycodes[@]}" ] ||
    { echo "  ${#keysyms[@]} characters to map, keys for ${#keycodes[@]}" >&2; return 1; }
  for i in "${!keysyms[@]}"; do changes+=(-e "keycode ${keycodes[i]} = ${keysyms[i]}"); done
  [ "${#changes[@]}" -eq 0 ] || xmodmap "${changes[@]}"
}

stop_wine() {
  if [ -n "$kelvaro_pid" ] && kill -0 "$kelvaro_pid" 2>/dev/null; then
    kill "$kelvaro_pid" 2>/dev/null || true
    wait "$kelvaro_pid" 2>/dev/null || true
  fi
  kelvaro_pid=""
  [ -n "${WINEPREFIX:-}" ] && wineserver -k 2>/dev/null || true
}
# Beside the template, so that the prefix can be linked to it.
work=$(mktemp -d -p "$(dirname "$prefix_template")")
trap 'stop_wine; rm -rf "$work"' EXIT

# (Started once more if Wine itself failed to start it: tests/wine-start.sh.)
probe() { "$source_dir/tests/wine-start.sh" "$probe_exe" "$@" 2>&1 | tr -d '\r'; }

# Starts kelvaro.exe in the user interface language given (a locale name),
# waits for its window and activates it.
#   start_kelvaro [LANG]
start_kelvaro() {
  # Wine takes the user interface language from the locale, which must exist.
  # (Started once more if Wine itself failed to start it, as the probe is.)
  "$source_dir/tests/with-locale.sh" "${1:-ja_JP.UTF-8}" \
    "$source_dir/tests/wine-start.sh" "$kelvaro_exe" >/dev/null 2>&1 &
  kelvaro_pid=$!
  activate_kelvaro_window || return 1
  # Where the pointer rests to show that every earlier input was handled: a
  # field always shown (an I-beam), and a bare spot of the window (the arrow).
  # The two cursors are the window process's own handles, asked of the window
  # as the pointer would ask (learnt by sampling the pointer after a move, a
  # cursor still shown from before the move, or one shown on the way, was
  # now and then taken for one of them, and every later wait timed out).
  # Then the pointer shows each where it should (from the bare spot first: a
  # move to where the pointer already is, as a window before left it, is no
  # move at all).
  read -r ibeam_x ibeam_y < <(probe center edtLen)
  read -r bare_x bare_y < <(probe point 330 220)
  xdotool mousemove "$bare_x" "$bare_y"
  { read -r ibeam_cursor; read -r bare_cursor; } < <(probe cursor-of edtLen cursor-of Form1)
  if ! [[ $ibeam_cursor =~ ^[0-9]+$ && $bare_cursor =~ ^[0-9]+$ ]] || [ "$ibeam_cursor" = "$bare_cursor" ]; then
    echo "  the field's cursor ($ibeam_cursor) is not told apart from the window's ($bare_cursor)" >&2
    return 1
  fi
  xdotool mousemove "$ibeam_x" "$ibeam_y"
  probe wait-cursor "$ibeam_cursor" || return 1
  xdotool mousemove "$bare_x" "$bare_y"
  probe wait-cursor "$bare_cursor" || return 1
  pointer_on=bare
}

# Waits until the window has handled every key sent so far: the pointer is
# moved (an input queued after those keys) and the probe waits for the cursor
# the window gives it there, which it sets only once it has handled the move.
# Probe commands given run right after, in the same probe.
#   settle [PROBE-COMMAND...]
settle() {
  if [ "$pointer_on" = bare ]; then
    xdotool mousemove "$ibeam_x" "$ibeam_y"; pointer_on=ibeam
    probe wait-cursor "$ibeam_cursor" "$@" || { echo "  settle: no I-beam ($ibeam_cursor) over the field after the move" >&2; return 1; }
  else
    xdotool mousemove "$bare_x" "$bare_y"; pointer_on=bare
    probe wait-cursor "$bare_cursor" "$@" || { echo "  settle: no arrow ($bare_cursor) over the bare spot after the move" >&2; return 1; }
  fi
}

# Sends keys (xdotool names) and waits until they are handled.
keys() { xdotool key --clearmodifiers "$@"; settle; }

# A probe command that runs beside the test (one at a time): started with
# the path of a file that ends it, it says "ready" once in place.
#   start_beside PROBE-COMMAND   ...   end_beside (says what it said between "ready" and "end")
start_beside() {
  local ready=""
  beside_stop="$work/beside-stop" beside_out="$work/beside-out"
  rm -f "$beside_stop" "$beside_out"
  # Straight to the file: a filter in between would hold back the "ready".
  wine "$probe_exe" "$@" "Z:$beside_stop" >"$beside_out" &
  beside_pid=$!
  local deadline=$((SECONDS + wait_secs))
  until [ "$ready" = ready ]; do
    ready=$(head -n1 "$beside_out" 2>/dev/null | tr -d '\r')
    [ "$SECONDS" -lt "$deadline" ] || { echo "  the probe's $1 did not start" >&2; return 1; }
    sleep 0.02
  done
}
end_beside() {
  touch "$beside_stop"
  # Its last line, not the end of the wine process started, says it is done.
  local deadline=$((SECONDS + wait_secs))
  until [ "$(tail -n1 "$beside_out" | tr -d '\r')" = end ]; do
    [ "$SECONDS" -lt "$deadline" ] || { echo "  the probe beside did not end" >&2; break; }
    sleep 0.02
  done
  wait "$beside_pid"
  sed -e '1d' -e '$d' "$beside_out" | tr -d '\r'
}

# Runs the command given (in this shell, its output to $work/during) and
# puts every text a tool tip of the window showed meanwhile, each once, in
# tips_seen (the refusal tip is seen even when it goes before another probe
# could start, as its few seconds pass on a loaded machine).
#   tips_during COMMAND...
tips_during() {
  start_beside watch-tips
  "$@" >"$work/during"
  tips_seen=$(end_beside)
}

failures=0
check() {  # check WHAT EXPECTED ACTUAL
  if [ "$2" == "$3" ]; then
    echo "ok    $1"
  else
    echo "FAIL  $1: expected '$2', got '$3'"
    failures=$((failures + 1))
  fi
}

shot() {  # shot NAME: a screenshot of the window, when KELVARO_SHOTS names a folder
  [ -n "${KELVARO_SHOTS:-}" ] || return 0
  mkdir -p "$KELVARO_SHOTS"
  import -window "$window" -frame "$KELVARO_SHOTS/$1.png" 2>/dev/null || import -window root "$KELVARO_SHOTS/$1.png"
}

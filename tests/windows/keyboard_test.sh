#!/usr/bin/env bash
# The keyboard table (tests/data/keyboard_cases.json, which the Qt window and
# the page pass too) on kelvaro.exe under Wine, each row from the same state:
# Keyword1 holds "abc", the row's mode is shown and its control has the
# focus; the keys go through the X server (xdotool), and the shown mode, the
# focus and the result fields are read back through the window handles. Then
# the tab cycle in both modes against the tab column of
# tests/data/window_controls.tsv.
#   keyboard_test.sh SOURCE_DIR KELVARO_EXE PROBE_EXE PREFIX_TEMPLATE
# Runs inside tests/run-in-x.sh.
set -uo pipefail
source_dir=$1 kelvaro_exe=$2 probe_exe=$3 prefix_template=$4
source "$source_dir/tests/windows/wine-session.sh"
use_prefix 96

# A key of the table as xdotool names it: the key, not the character it types.
xdotool_keys() {
  local IFS=+ part out=()
  for part in $1; do
    case $part in
      Ctrl) out+=(ctrl) ;; Shift) out+=(shift) ;; Alt) out+=(alt) ;; Meta) out+=(super) ;;
      Enter) out+=(Return) ;; KeypadEnter) out+=(KP_Enter) ;; Escape) out+=(Escape) ;;
      Space) out+=(space) ;; Tab) out+=(Tab) ;; Right) out+=(Right) ;; Period) out+=(period) ;;
      [A-Z]) out+=("${part,,}") ;; [0-9]) out+=("$part") ;;
      *) echo "unknown key $part" >&2; return 1 ;;
    esac
  done
  echo "${out[*]}"
}

# The window as a row starts: the results empty, Keyword1 "abc", Keyword2
# empty, the length 8, the mode shown, the focus given. One window serves
# the rows in turn; a row that closes it gets a new one for the next.
#   prepare MODE FOCUS
prepare() {
  if [ -z "$kelvaro_pid" ] || ! kill -0 "$kelvaro_pid" 2>/dev/null; then
    start_kelvaro || return 1
  fi
  probe settext edtImgPwd "" settext edtRandomPwd "" settext edtKey1 abc settext edtKey2 "" settext edtLen 8 \
    setfocus PageControl1
  # The left tab strip's arrow keys show the other mode.
  if [ "$(probe state | cut -c5)" != "$1" ]; then
    if [ "$1" = 2 ]; then keys Right; else keys Left; fi
  fi
  probe setfocus "$2"
}

while IFS=$'\t' read -r name mode focus keys expected; do
  prepare "$mode" "$focus" || { check "$name: start" started failed; stop_wine; continue; }
  if [ "$expected" = closed ]; then
    xdotool key --clearmodifiers "$(xdotool_keys "$keys")"
    probe wait-closed
    if wait_exit; then check "$name" "closed, exit code 0" "closed, exit code $exit_code"; else check "$name" closed open; fi
    continue
  fi
  if [ "$keys" = Alt+Space ]; then
    # openbox takes Alt+Space for its own window menu before the window sees
    # it; Escape closes that menu (and would do nothing in the window).
    xdotool key --clearmodifiers alt+space
    xdotool key Escape
    settle
  else
    keys "$(xdotool_keys "$keys")"
  fi
  check "$name" "$expected" "$(probe state)"
  # A field reached by an accelerator or Ctrl+Tab has its whole text selected,
  # also when the accelerator names the field that has the focus.
  read -r now all < <(probe focus)
  names_field=false
  { [ "$keys" = Alt+1 ] && [[ $expected == "mode1 edtKey1"* ]]; } && names_field=true
  { [ "$keys" = Alt+2 ] && [[ $expected == "mode1 edtKey2"* ]]; } && names_field=true
  if [[ $now == edt* ]] && { [ "$now" != "$focus" ] || $names_field; }; then
    check "$name: $now selected whole" all "${all:-}"
  fi
  # No key typed a character anywhere, but the plain letter in a field.
  want=abc
  [ "$keys" = G ] && [ "$focus" = edtKey1 ] && want=abcg
  check "$name: Keyword1" "$want" "$(probe text edtKey1)"
  check "$name: length" 8 "$(probe text edtLen)"
done < <(jq -r '.rows[] | @tsv' "$source_dir/tests/data/keyboard_cases.json")

# The tab cycle: Tab from the left tab strip around to it again, and Shift+Tab
# back, in each mode. The stops are the tsv's controls by their tab column,
# each parent's in turn, a tabbed control's shown page after its strip.
tab_cycle() {  # tab_cycle MODE: the stops the design gives, in order
  python3 - "$source_dir/tests/data/window_controls.tsv" "$1" <<'PY'
import sys
rows = [l.rstrip("\n").split("\t") for l in open(sys.argv[1], encoding="utf-8") if not l.startswith("#")]
head, rows = rows[0], rows[1:]
col = {n: i for i, n in enumerate(head)}
mode = sys.argv[2]
hidden = "TabSheet2" if mode == "1" else "TabSheet1"
def children(parent):
    kids = [r for r in rows if r[col["parent"]] == parent and r[col["name"]] != hidden]
    pages = [r for r in kids if r[col["class"]] == "QWidget"]
    stops = sorted((r for r in kids if r[col["tab"]] != ""), key=lambda r: int(r[col["tab"]]))
    return pages, stops
def walk(parent, out):
    pages, stops = children(parent)
    for page in pages:
        walk(page[col["name"]], out)
    for r in stops:
        if r[col["class"]] == "QGroupBox":
            walk(r[col["name"]], out)
            continue
        out.append(r[col["name"]])
        if r[col["class"]] == "QTabWidget":
            for page in children(r[col["name"]])[0]:
                walk(page[col["name"]], out)
out = []
walk("Form1", out)
print(" ".join(out))
PY
}
for mode in 1 2; do
  expected=$(tab_cycle "$mode")
  prepare "$mode" PageControl1 || { check "tab cycle in Mode $mode: start" started failed; continue; }
  forward=()
  for _ in $expected; do read -r now _ < <(probe focus); forward+=("$now"); keys Tab; done
  read -r now _ < <(probe focus)
  check "Tab walks the cycle in Mode $mode" "$expected PageControl1" "${forward[*]} $now"
  backward=()
  for _ in $expected; do keys shift+Tab; read -r now _ < <(probe focus); backward+=("$now"); done
  check "Shift+Tab walks it back in Mode $mode" "$(echo "$expected" | tr ' ' '\n' | tac | tr '\n' ' ' | sed 's/ $//')" \
    "${backward[*]}"
done

[ "$failures" -eq 0 ] || { echo "$failures check(s) failed"; exit 1; }
echo "all checks passed"

#!/usr/bin/env bash
# kelvaro.exe's hints and refusal tip under Wine, in a user interface language:
#   hints_test.sh SOURCE_DIR KELVARO_EXE PROBE_EXE PREFIX_TEMPLATE LAYOUT_JSON LOCALE
# "Show hint" shows its own hint with the window's switch off; ticked (a
# click), every control with a hint of its own or of an enclosing frame shows
# it when the pointer rests on it, in Japanese where Windows' user interface
# language is Japanese (the texts of tests/data/window_controls.tsv) and in
# English elsewhere (the catalogue's, through the generated layout.json);
# unticked again, none shows on Keyword1 for twice the time its hint took; a
# paste past Keyword1's limit shows the refusal tip in the same language.
# Runs inside tests/run-in-x.sh.
set -uo pipefail
source_dir=$1 kelvaro_exe=$2 probe_exe=$3 prefix_template=$4 layout_json=$5 locale=$6
source "$source_dir/tests/windows/wine-session.sh"
use_prefix 96
start_kelvaro "$locale" || exit 1
case $locale in ja*) language=0 ;; *) language=1 ;; esac

# Each control's hint: name, page, where the pointer rests (design pixels in
# the control), the text. A frame is pointed at below its controls.
python3 - "$source_dir/tests/data/window_controls.tsv" "$layout_json" "$language" >"$work/hints.tsv" <<'PY'
import json, sys
rows = [l.rstrip("\n").split("\t") for l in open(sys.argv[1], encoding="utf-8") if not l.startswith("#")]
head, rows = rows[0], rows[1:]
col = {n: i for i, n in enumerate(head)}
by_name = {r[col["name"]]: r for r in rows}
layout = {c["name"]: c for c in json.load(open(sys.argv[2], encoding="utf-8"))["controls"]}
language = int(sys.argv[3])
for r in rows:
    name = r[col["name"]]
    # The control's own hint, else its nearest enclosing control's.
    owner = r
    while owner is not None and owner[col["hint"]] == "":
        owner = by_name.get(owner[col["parent"]])
    if owner is None or r[col["left"]] == "":
        continue
    text = owner[col["hint"]] if language == 0 else layout[owner[col["name"]]]["hint"][1]
    page = r
    while page[col["parent"]] and not page[col["name"]].startswith("TabSheet"):
        page = by_name[page[col["parent"]]]
    w, h = int(r[col["width"]]), int(r[col["height"]])
    x, y = (w // 2, h - 4) if r[col["class"]] == "QGroupBox" else (min(w // 2, 20), h // 2)
    print(name, page[col["name"]], x, y, text, sep="\t")
PY

rest_on() {  # rest_on NAME X Y: the pointer on a control
  local x y
  read -r x y < <(probe at "$1" "$2" "$3")
  xdotool mousemove "$x" "$y"
}

# "Show hint" shows its own hint with the switch off.
IFS=$'\t' read -r _ _ x y own < <(grep '^chkToolTip	' "$work/hints.tsv")
rest_on chkToolTip "$x" "$y"
probe wait-tip "$own" && check "Show hint shows its hint with hints off" shown shown ||
  check "Show hint shows its hint with hints off" "$own" "$(probe tips)"
# Ticked, every control shows its hint, the pages' in turn.
xdotool click 1
settle
check "Show hint ticked" "1" "$(probe controls | awk -F'\t' '$1 == "chkToolTip" { print $11 }')"
for page in TabSheet1 TabSheet2 TabSheet3 Form1; do
  if [ "$page" = TabSheet2 ]; then probe setfocus PageControl1; keys Right; fi
  while IFS=$'\t' read -r name on x y text; do
    { [ "$on" = "$page" ] || { [ "$page" = Form1 ] && [ "$on" = Form1 ]; }; } || continue
    rest_on "$name" "$x" "$y"
    if probe wait-tip "$text" >/dev/null 2>&1; then
      check "hint of $name" "$text" "$text"
    else
      check "hint of $name" "$text" "$(probe tips)"
    fi
  done <"$work/hints.tsv"
done

# Unticked again, no hint shows: Keyword1's hint is timed as it shows with
# hints on, and with them off the pointer rests there twice as long while no
# tip may show (the wait is the hint's own, measured here, not a set time).
probe setfocus PageControl1
keys Left
IFS=$'\t' read -r _ _ key1_x key1_y key1_hint < <(grep '^edtKey1	' "$work/hints.tsv")
xdotool mousemove "$bare_x" "$bare_y"
probe wait-no-tip
started=$EPOCHREALTIME
rest_on edtKey1 "$key1_x" "$key1_y"
probe wait-tip "$key1_hint" >/dev/null 2>&1 || check "hint of edtKey1, timed" "$key1_hint" "$(probe tips)"
took=$((${EPOCHREALTIME/./} - ${started/./}))
IFS=$'\t' read -r _ _ x y _ < <(grep '^chkToolTip	' "$work/hints.tsv")
rest_on chkToolTip "$x" "$y"
xdotool click 1
pointer_on=bare  # so that settle moves the pointer on to the I-beam, past the click
settle
check "Show hint unticked" "0" "$(probe controls | awk -F'\t' '$1 == "chkToolTip" { print $11 }')"
probe wait-no-tip
started=$EPOCHREALTIME
rest_on edtKey1 "$key1_x" "$key1_y"
shown=""
while [ -z "$shown" ] && [ $((${EPOCHREALTIME/./} - ${started/./})) -lt $((2 * took)) ]; do
  shown=$(probe tips)
done
check "hints off: no hint on edtKey1 within twice the $((took / 1000)) ms its hint took" "" "$shown"

# The refusal tip speaks the same language.
key1_limit=$(python3 "$source_dir/tests/fields.py" limit edtKey1)
python3 -c 'import sys; print("あ" * (int(sys.argv[1]) // 2 + 1), end="")' "$key1_limit" | xclip -selection clipboard -i
keys alt+1
keys ctrl+v
tip=$(python3 - "$source_dir/window/refusal_tip.cpp" "$source_dir/window/translations/kelvaro_en.ts" "$language" "$key1_limit" <<'PY'
import re, sys
import xml.etree.ElementTree as ET
ja = dict(re.findall(r'case Refusal::k(\w+):\s*return tr\("([^"]*)"\)', open(sys.argv[1], encoding="utf-8").read()))["TooLong"]
en = {m.findtext("source"): m.findtext("translation") for m in ET.parse(sys.argv[2]).getroot().iter("message")}[ja]
print((ja if sys.argv[3] == "0" else en).replace("%1", sys.argv[4]))
PY
)
if probe wait-tip "$tip" >/dev/null 2>&1; then check "the refusal tip" "$tip" "$tip"; else check "the refusal tip" "$tip" "$(probe tips)"; fi
shot "refusal-tip-$locale"

xdotool key --clearmodifiers alt+q
wait_exit
check "Quit: exit code" 0 "$exit_code"
[ "$failures" -eq 0 ] || { echo "$failures check(s) failed"; exit 1; }
echo "all checks passed"

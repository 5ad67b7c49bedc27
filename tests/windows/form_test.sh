#!/usr/bin/env bash
# kelvaro.exe under Wine as a user meets it, at a screen density:
#   form_test.sh SOURCE_DIR KELVARO_EXE PROBE_EXE PREFIX_TEMPLATE DPI
# The window's controls read back through their handles against
# tests/data/window_controls.tsv (kind, parent, place and size at the
# window's scale, texts) and its first state; Enter at start; Japanese
# keywords pasted through the X clipboard giving their golden passwords; a
# paste past Keyword1's byte limit (tests/data/fields.tsv) cut there with the
# refusal tip; Copy and the field's own Ctrl+C with the formats that keep a
# secret out of Windows' clipboard history; a click selecting a result
# field; the focus kept across minimising; Quit with exit code 0.
# Runs inside tests/run-in-x.sh.
set -uo pipefail
source_dir=$1 kelvaro_exe=$2 probe_exe=$3 prefix_template=$4 dpi=$5
source "$source_dir/tests/windows/wine-session.sh"
use_prefix "$dpi"
start_kelvaro ja_JP.UTF-8 || exit 1
shot "window-${dpi}dpi-ja"

# --- The controls against the table.
probe controls >"$work/controls.tsv"
python3 - "$source_dir/tests/data/window_controls.tsv" "$work/controls.tsv" "$dpi" <<'PY' || failures=$((failures + 1))
import sys
design_rows = [l.rstrip("\n").split("\t") for l in open(sys.argv[1], encoding="utf-8") if not l.startswith("#")]
head, design_rows = design_rows[0], design_rows[1:]
col = {n: i for i, n in enumerate(head)}
shown = {}
for line in open(sys.argv[2], encoding="utf-8"):
    f = line.rstrip("\n").split("\t")
    shown[f[0]] = dict(cls=f[1], parent=f[2], rect=[int(v) for v in f[3:7]], text=f[7], visible=f[8] == "1",
                       tabstop=f[9] == "1", checked=f[10] == "1")
dpi = int(sys.argv[3])
# The Win32 classes the design's kinds are drawn with.
classes = {"QWidget": ("TForm1", "KelvaroPage"), "QLabel": ("Static",), "QPushButton": ("Button",),
           "QLineEdit": ("Edit",), "QCheckBox": ("Button",), "QGroupBox": ("Button",),
           "QTabWidget": ("SysTabControl32",)}
form = shown["Form1"]["rect"]
scale = form[2] / 442
bad = 0
def fail(what):
    global bad
    bad += 1
    print("FAIL  " + what)
# The font follows the density; every place and size the font's character height.
if dpi == 96 and scale != 1:
    fail(f"client area {form[2]}x{form[3]} at 96 dpi")
if dpi != 96 and abs(scale - dpi / 96) > 0.1:
    fail(f"client area {form[2]}x{form[3]} at {dpi} dpi")
for r in design_rows:
    name = r[col["name"]]
    if name not in shown:
        fail(f"{name}: no such control in the window")
        continue
    s = shown[name]
    if s["cls"] not in classes[r[col["class"]]]:
        fail(f"{name}: class {s['cls']} for {r[col['class']]}")
    if s["parent"] != r[col["parent"]]:
        fail(f"{name}: parent {s['parent']}, not {r[col['parent']]}")
    if s["text"] != r[col["text"]]:
        fail(f"{name}: text {s['text']!r}, not {r[col['text']]!r}")
    if r[col["left"]] == "" or name == "Form1":
        continue
    want = [int(r[col[k]]) for k in ("left", "top", "width", "height")]
    for i, what in enumerate(("left", "top", "width", "height")):
        expected, got = want[i] * scale, s["rect"][i]
        if what == "width" and r[col["class"]] in ("QLabel", "QCheckBox"):
            ok = got >= expected - 1  # grown where the face sets the caption wider
        else:
            ok = abs(got - expected) <= (0 if scale == 1 else 1)
        if not ok:
            fail(f"{name}: {what} {got}, not {expected:g}")
    stop = r[col["tab"]] != ""
    if s["tabstop"] != stop and r[col["class"]] != "QGroupBox":
        fail(f"{name}: tab stop {s['tabstop']}")
# The first state: Mode 1 and Settings shown, all three classes ticked, the hint box not.
for name, visible in (("TabSheet1", True), ("TabSheet2", False), ("TabSheet3", True)):
    if shown[name]["visible"] != visible:
        fail(f"{name}: shown {shown[name]['visible']}")
for name, ticked in (("chkUpperCase", True), ("chkLowerCase", True), ("chkNumber", True), ("chkToolTip", False)):
    if shown[name]["checked"] != ticked:
        fail(f"{name}: ticked {shown[name]['checked']}")
print(f"{'ok   ' if bad == 0 else 'FAIL '} {len(design_rows)} controls against the table at {dpi} dpi (scale {scale:g})")
sys.exit(1 if bad else 0)
PY
check "first state" "mode1 PageControl1 img- rnd-" "$(probe state)"
read -r style <<<"$(probe style)"
check "frame: minimise, no maximise, not resizable" "minimise" "$style"

# --- Enter at once makes an image password from empty keywords.
keys Return
check "Enter at start: the image password" AAAAAAAA "$(probe text edtImgPwd)"
check "Enter at start: Keyword2 written back" 0 "$(probe text edtKey2)"

# --- Japanese keywords by paste give their golden passwords (the code page
# 932 bytes come from the project's table, not from Windows' conversion).
while IFS=$'\t' read -r keyword1 keyword2 password; do
  printf '%s' "$keyword1" | xclip -selection clipboard -i
  keys alt+1
  keys ctrl+v
  check "pasted Keyword1 $keyword1" "$keyword1" "$(probe text edtKey1)"
  probe settext edtKey2 "$keyword2"
  keys alt+g
  check "the golden password of $keyword1" "$password" "$(probe text edtImgPwd)"
done < <(python3 - "$source_dir/tests/data/image_pwd_golden.tsv" <<'PY'
import json, sys
for line in open(sys.argv[1], encoding="utf-8"):
    f = line.rstrip("\n").split("\t")
    if line.startswith("#") or len(f) != 11 or not f[0].startswith("cp932 "):
        continue
    if f[1:5] != ["1", "1", "1", '"8"'] or f[0] not in ("cp932 \\u30d1\\u30b9\\u30ef\\u30fc\\u30c9", "cp932 \\u2460\\u301c"):
        continue
    print(json.loads('"' + f[0][6:] + '"'), json.loads(f[6]), f[7], sep="\t")
PY
)

# --- A paste past the limit keeps what fits (double-byte characters) and says why.
key1_limit=$(python3 "$source_dir/tests/fields.py" limit edtKey1)
too_long=$(python3 -c 'import sys; print("あ" * (int(sys.argv[1]) // 2 + 1), end="")' "$key1_limit")
printf '%s' "$too_long" | xclip -selection clipboard -i
keys alt+1
keys ctrl+v
check "Keyword1 keeps $key1_limit code page 932 bytes" "${too_long:0:key1_limit/2}" "$(probe text edtKey1)"
tip=$(python3 - "$source_dir/window/refusal_tip.cpp" "$key1_limit" <<'PY'
import re, sys
text = dict(re.findall(r'case Refusal::k(\w+):\s*return tr\("([^"]*)"\)', open(sys.argv[1], encoding="utf-8").read()))
print(text["TooLong"].replace("%1", sys.argv[2]))
PY
)
probe wait-tip "$tip" && check "the refusal tip" shown shown || check "the refusal tip" "$tip" "$(probe tips)"

# --- Copy: the password as plain text, with the three formats at 0.
expected_formats="format CF_UNICODETEXT
format ExcludeClipboardContentFromMonitorProcessing 0
format CanIncludeInClipboardHistory 0
format CanUploadToCloudClipboard 0"
keys alt+g
password=$(probe text edtImgPwd)
printf 'before' | xclip -selection clipboard -i
keys alt+c
check "Copy: the X clipboard" "$password" "$(clipboard)"
check "Copy: the formats" "$expected_formats
text $password" "$(probe clipboard)"
# The field's own copy key, Ctrl+Insert and Ctrl+C alike.
for copy_key in ctrl+c ctrl+Insert; do
  printf 'before' | xclip -selection clipboard -i
  keys alt+p
  keys "$copy_key"
  check "$copy_key in the password field: the formats" "$expected_formats
text $password" "$(probe clipboard)"
done
# An empty result field leaves the clipboard as it was.
printf 'kept' | xclip -selection clipboard -i
keys ctrl+Tab
keys alt+c
check "Copy of an empty field" kept "$(clipboard)"

# --- A click in a result field selects its whole text; a click in a keyword field does not.
probe settext edtKey1 abc
for field in edtRandomPwd edtKey1; do
  if [ "$field" = edtKey1 ]; then probe setfocus PageControl1; keys Left; fi
  read -r x y < <(probe center "$field")
  xdotool mousemove "$x" "$y" click 1
  settle
  want=$field
  [ "$field" = edtRandomPwd ] && want="$field all"
  check "a click in $field" "$want" "$(probe focus)"
done

# --- Minimised and restored, the window gives the focus back to the control that had it.
keys alt+2
xdotool windowminimize --sync "$window"
timeout "$wait_secs" xdotool windowactivate --sync "$window" >/dev/null
settle
read -r now _ < <(probe focus)
check "restored: the focus where it was" edtKey2 "$now"

# --- Quit ends the program with exit code 0.
xdotool key --clearmodifiers alt+q
wait_exit
check "Quit: exit code" 0 "$exit_code"

[ "$failures" -eq 0 ] || { echo "$failures check(s) failed"; exit 1; }
echo "all checks passed"

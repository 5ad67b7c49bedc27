#!/usr/bin/env bash
# kelvaro.exe under Wine with the shared table of pastes (tests/data/paste_cases.json):
#   paste_test.sh SOURCE_DIR KELVARO_EXE PROBE_EXE PREFIX_TEMPLATE
# For each row the field is given its text before with the caret in place,
# the row's paste is put on the X clipboard and pasted with Ctrl+V; the
# field must then hold the row's text after, and the refusal tip show the
# row's lines (each reason's text from window/refusal_tip.cpp, as the Qt
# window and the page show them), or no tip at all for a paste kept whole.
# Runs inside tests/run-in-x.sh.
set -uo pipefail
source_dir=$1 kelvaro_exe=$2 probe_exe=$3 prefix_template=$4
source "$source_dir/tests/windows/wine-session.sh"

# The typed cases: name, the keys' characters, the field's text after, and
# the golden row (image_pwd_golden.tsv, every class) of that text's bytes:
# its Keyword2, its length and its password, each ended by a NUL.
python3 - "$source_dir/tests" >"$work/typed" <<'PY'
import sys
sys.path.insert(0, sys.argv[1])
import fields  # tests/fields.py
import golden  # tests/golden.py
rows = golden.read(sys.argv[1] + "/data/image_pwd_golden.tsv")
limit = fields.byte_limit("edtKey1")
ascii_short = ("abcdefghijklmnopqrstuvwxyz0123456789" * 2)[:limit - 1]  # as the golden row's keyword begins
cases = [
    ("a katakana keyword, the first key not ASCII", "パスワード", "パスワード",
     "cp932 \\u30d1\\u30b9\\u30ef\\u30fc\\u30c9", "8"),
    ("kanji, hiragana, half-width kana and sound mark, wave dash", "合言葉は鍵ｶｷﾞ\u301c",
     "合言葉は鍵ｶｷﾞ\u301c", "kanji, hiragana, half-width kana and sound mark, wave dash", "8"),
    # One byte short of the limit a double-byte character no longer fits, and the key after it still does.
    (f"{limit - 1} ASCII bytes, あ refused at the last byte, then 5", ascii_short + "あ5", ascii_short + "5",
     f"{limit} bytes", "16"),
    (f"あ {limit // 2 + 1} times, the last refused", "あ" * (limit // 2 + 1), "あ" * (limit // 2),
     f"{limit} bytes cp932", "16"),
]
for name, typed, after, description, length in cases:
    found = [r for r in rows if r["description"] == description and r["length"] == length and
             (r["upper"], r["lower"], r["digits"]) == (True, True, True)]
    assert len(found) == 1, f"no single golden row {description!r}, length {length}"
    r = found[0]
    sys.stdout.write("".join(v + "\0" for v in (name, typed, after, r["keyword2"], r["length"], r["password"])))
PY
mapfile -t -d '' typed_rows <"$work/typed"
typed_texts=()
for ((i = 1; i < ${#typed_rows[@]}; i += 6)); do typed_texts+=("${typed_rows[i]}"); done
map_characters "${typed_texts[@]}" || exit 1
use_prefix 96
start_kelvaro ja_JP.UTF-8 || exit 1

# Each row's name, field, before, caret, paste, after and tip, each ended by a
# NUL (the texts hold line breaks), the tip's lines built from the Japanese texts.
python3 - "$source_dir/tests/data/paste_cases.json" "$source_dir/window/refusal_tip.cpp" "$source_dir/tests" >"$work/rows" <<'PY'
import json, re, sys
sys.path.insert(0, sys.argv[3])
import fields  # tests/fields.py
table = json.load(open(sys.argv[1], encoding="utf-8"))
source = open(sys.argv[2], encoding="utf-8").read()
texts = {k[0].lower() + k[1:]: v for k, v in re.findall(r'case Refusal::k(\w+):\s*return tr\("([^"]*)"\)', source)}
texts["noCodeNamed"] = re.findall(r'kNoCodeNamed =\s*QT_TRANSLATE_NOOP\("kelvaro::RefusalTips", "([^"]*)"\)', source)[0]
limits = {control: fields.byte_limit(control) for control in ("edtKey1", "edtKey2", "edtLen")}
columns = table["columns"]
for values in table["rows"]:
    row = dict(zip(columns, values))
    lines = []
    for line in row["tip"]:
        reason, _, named = line.partition(" ")
        lines.append(texts[reason].replace("%1", named if reason == "noCodeNamed" else str(limits[row["field"]])))
    row["tip"] = "\n".join(lines)
    sys.stdout.write("".join(str(row[c]) + "\0" for c in columns))
PY

rows=0
while IFS= read -r -d '' name && IFS= read -r -d '' field && IFS= read -r -d '' before &&
  IFS= read -r -d '' caret && IFS= read -r -d '' paste && IFS= read -r -d '' after && IFS= read -r -d '' tip; do
  rows=$((rows + 1))
  # A key first removes the last row's tip (one of the same text could hide
  # this row's), then the field gets its text before.
  xdotool key --clearmodifiers End
  settle setfocus "$field" settext "$field" "$before" caret "$field" "$caret"
  printf '%s' "$paste" | xclip -selection clipboard -i
  xdotool key --clearmodifiers ctrl+v
  tips_during settle text "$field"
  check "$name: the field" "$after" "$(cat "$work/during")"
  check "$name: the refusal tip" "$tip" "$tips_seen"
done <"$work/rows"
[ "$rows" -gt 0 ] || { echo "FAIL  no rows read from paste_cases.json"; failures=$((failures + 1)); }

# Typed from an empty Keyword1, with the golden row's Keyword2 and length.
typed=0
while IFS= read -r -d '' name && IFS= read -r -d '' keys_typed && IFS= read -r -d '' after &&
  IFS= read -r -d '' keyword2 && IFS= read -r -d '' length && IFS= read -r -d '' password; do
  typed=$((typed + 1))
  probe settext edtKey1 "" settext edtKey2 "$keyword2" settext edtLen "$length" setfocus edtKey1
  xdotool type -- "$keys_typed"
  settle text edtKey1 >"$work/during"
  check "typed $name: Keyword1" "$after" "$(cat "$work/during")"
  xdotool key --clearmodifiers alt+g
  settle text edtImgPwd >"$work/during"
  check "typed $name: the golden password" "$password" "$(cat "$work/during")"
done <"$work/typed"
[ "$typed" -gt 0 ] || { echo "FAIL  no typed cases"; failures=$((failures + 1)); }

xdotool key --clearmodifiers alt+q
wait_exit
check "Quit: exit code" 0 "$exit_code"
[ "$failures" -eq 0 ] || { echo "$failures check(s) failed"; exit 1; }
echo "all $rows rows and $typed typed cases passed"

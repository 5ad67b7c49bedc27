#!/usr/bin/env bash
# The window and the web page make the same password from the same Japanese
# keywords: the real kelvaro binary driven with xdotool (its password read
# from the X clipboard with xclip), the page in headless chromium (its
# password read from the browser's clipboard after its own Copy).
# Needs an X server with a window manager: run it through tests/run-in-x.sh.
#   tests/web/agree_with_window.sh path/to/kelvaro path/to/kelvaro.html
set -euo pipefail

if [ $# -ne 2 ]; then
  echo "usage: $0 path/to/kelvaro path/to/kelvaro.html" >&2
  exit 2
fi
kelvaro=$1
page=$2
here=$(cd "$(dirname "$0")" && pwd)
[ -x "$kelvaro" ] || { echo "not an executable: $kelvaro" >&2; exit 2; }
[ -r "$page" ] || { echo "cannot read: $page" >&2; exit 2; }
[ -n "${DISPLAY:-}" ] || { echo "DISPLAY is not set; run through tests/run-in-x.sh" >&2; exit 2; }

# Kanji, hiragana, half-width katakana with its sound mark, and the wave dash.
keyword1="合言葉は鍵ｶｷﾞ〜"
keyword2="13579"

export LC_ALL=C.UTF-8   # xdotool turns the typed text into characters by the locale's encoding
wait_secs=60            # only a failure waits this long
kelvaro_pid=""
stop_kelvaro() {
  if [ -n "$kelvaro_pid" ] && kill -0 "$kelvaro_pid" 2>/dev/null; then
    kill "$kelvaro_pid" 2>/dev/null || true
    wait "$kelvaro_pid" 2>/dev/null || true
  fi
}
trap stop_kelvaro EXIT

clipboard() { xclip -o -selection clipboard 2>/dev/null || true; }
wait_clipboard() {
  local expected=$1 deadline=$((SECONDS + wait_secs))
  while [ "$(clipboard)" != "$expected" ]; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.05
  done
}

# A key of its own for every character outside the keyboard map, set before
# the program starts (xdotool's own remapping while typing can lose keys).
map_characters() {
  local text=$1 i char keysym keycode
  local -a free
  mapfile -t free < <(xmodmap -pke | awk '$1 == "keycode" && NF == 3 && $2 > 8 { print $2 }')
  for ((i = 0; i < ${#text}; i++)); do
    char=${text:i:1}
    [ "$(printf '%d' "'$char")" -gt 127 ] || continue
    keysym=$(printf 'U%04X' "'$char")
    xmodmap -pke | grep -qw "$keysym" && continue
    [ "${#free[@]}" -gt 1 ] || { echo "no free keycode left for $char" >&2; return 1; }
    keycode=${free[0]}
    free=("${free[@]:1}")
    xmodmap -e "keycode $keycode = $keysym $keysym"
  done
}

# Types into the field an accelerator reaches and checks what it holds (Ctrl+A, Ctrl+C).
type_into_field() {
  local accelerator=$1 text=$2
  xdotool key "$accelerator"
  xdotool type -- "$text"
  xdotool key ctrl+a ctrl+c
  wait_clipboard "$text" || { echo "the field reached by $accelerator shows \"$(clipboard)\", typed \"$text\"" >&2; return 1; }
}

# The window's password.
map_characters "$keyword1$keyword2"
"$kelvaro" >/dev/null 2>&1 &
kelvaro_pid=$!
window=$(timeout "$wait_secs" xdotool search --sync --all --onlyvisible --pid "$kelvaro_pid" --name '^Kelvaro$' | head -n1) || true
[ -n "$window" ] || { echo "FAIL: no window titled Kelvaro appeared"; exit 1; }
timeout "$wait_secs" xdotool windowactivate --sync "$window" >/dev/null
type_into_field alt+1 "$keyword1"
type_into_field alt+2 "$keyword2"
xdotool key Return alt+c
deadline=$((SECONDS + wait_secs))
while :; do
  from_window=$(clipboard)
  [ "$from_window" != "$keyword2" ] && [ -n "$from_window" ] && break
  [ "$SECONDS" -lt "$deadline" ] || { echo "FAIL: the window's Copy put nothing new on the clipboard"; exit 1; }
  sleep 0.05
done
stop_kelvaro

# The page's password.
from_page=$(node "$here/page_password.mjs" "$page" "$keyword1" "$keyword2") || { echo "FAIL: the page made no password"; exit 1; }

echo "window: $from_window"
echo "page:   $from_page"
if [ "$from_window" = "$from_page" ] && [[ "$from_window" =~ ^[A-Za-z][A-Za-z0-9]{7}$ ]]; then
  echo "PASS the window and the page agree on $keyword1 / $keyword2"
else
  echo "FAIL the window and the page disagree on $keyword1 / $keyword2"
  exit 1
fi

#!/usr/bin/env bash
# Drives the real kelvaro binary as a user would: keys through xdotool, the
# clipboard read back through xclip. Needs an X server with a window manager
# (run it through tests/run-in-x.sh). Each scenario starts a fresh process.
#   tests/e2e/user_session.sh path/to/kelvaro path/to/image_pwd_golden.tsv
set -euo pipefail

if [ $# -ne 2 ]; then
  echo "usage: $0 path/to/kelvaro path/to/image_pwd_golden.tsv" >&2
  exit 2
fi
kelvaro=$1
golden=$2
[ -x "$kelvaro" ] || { echo "not an executable: $kelvaro" >&2; exit 2; }
[ -r "$golden" ] || { echo "cannot read: $golden" >&2; exit 2; }
[ -n "${DISPLAY:-}" ] || { echo "DISPLAY is not set; run through tests/run-in-x.sh" >&2; exit 2; }

# xdotool turns the typed text into characters by the locale's encoding.
export LC_ALL=C.UTF-8

wait_secs=60    # how long an expected effect may take to show (only a failure waits this long)
kelvaro_pid=""
passed=0
failed=0

stop_kelvaro() {
  if [ -n "$kelvaro_pid" ] && kill -0 "$kelvaro_pid" 2>/dev/null; then
    kill "$kelvaro_pid" 2>/dev/null || true
    wait "$kelvaro_pid" 2>/dev/null || true
  fi
  kelvaro_pid=""
}
trap stop_kelvaro EXIT

# The code page 932 bytes of a UTF-8 text as the golden file writes them:
# upper-case hexadecimal, "-" for the empty text.
cp932_hex() {
  local hex
  hex=$(printf '%s' "$1" | iconv -f UTF-8 -t CP932 | od -An -v -tx1 | tr -d ' \n' | tr a-f A-F)
  printf '%s' "${hex:--}"
}

# The one password the golden file promises for both keywords with the default
# settings (all three classes, length "8").
golden_password() {
  local hex=$1 keyword2=$2 found
  found=$(awk -F'\t' -v hex="$hex" -v k2="\"$keyword2\"" '
    /^#/ { next }
    $2 == "1" && $3 == "1" && $4 == "1" && $5 == "\"8\"" && $6 == hex && $7 == k2 { print $8 }
  ' "$golden" | sort -u)
  if [ -z "$found" ] || [ "$(printf '%s\n' "$found" | wc -l)" -ne 1 ]; then
    echo "golden file has no single password for keyword1 $hex, keyword2 \"$keyword2\"" >&2
    return 1
  fi
  printf '%s' "$found"
}

# What the clipboard holds as text (empty when nobody owns it).
clipboard() { xclip -o -selection clipboard "$@" 2>/dev/null || true; }

# Polls the clipboard until it holds the expected text or time runs out.
wait_clipboard() {
  local expected=$1 deadline=$((SECONDS + wait_secs))
  while [ "$(clipboard)" != "$expected" ]; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.05
  done
}

# Starts kelvaro, waits for its window to be mapped and makes it the active one.
start_kelvaro() {
  "$kelvaro" >/dev/null 2>&1 &
  kelvaro_pid=$!
  local window
  window=$(timeout "$wait_secs" xdotool search --sync --all --onlyvisible --pid "$kelvaro_pid" --name '^Kelvaro$' | head -n1) || true
  [ -n "$window" ] || { echo "  no window titled Kelvaro appeared" >&2; return 1; }
  timeout "$wait_secs" xdotool windowactivate --sync "$window" >/dev/null || { echo "  cannot activate the window" >&2; return 1; }
}

# Waits for kelvaro to end and puts its exit code in exit_code; fails when it hangs.
wait_exit() {
  local deadline=$((SECONDS + wait_secs))
  while kill -0 "$kelvaro_pid" 2>/dev/null; do
    [ "$SECONDS" -lt "$deadline" ] || { echo "  kelvaro did not exit within ${wait_secs} s" >&2; return 1; }
    sleep 0.05
  done
  exit_code=0
  wait "$kelvaro_pid" || exit_code=$?
  kelvaro_pid=""
}

# Generates with Enter on the shown mode, copies with Alt+C and expects the
# clipboard to hold exactly the password. The clipboard must not hold it before
# Alt+C, so that what is read comes from this copy.
generate_and_copy_expect() {
  local expected=$1
  xdotool key Return
  if [ "$(clipboard)" = "$expected" ]; then
    echo "  the clipboard already held \"$expected\" before Alt+C" >&2
    return 1
  fi
  xdotool key alt+c
  wait_clipboard "$expected" || { echo "  clipboard: \"$(clipboard)\", expected \"$expected\"" >&2; return 1; }
}

# Gives every character of the text outside the keyboard map a key of its own,
# on keycodes that have none. Otherwise xdotool remaps one spare key for each
# such character while typing, and the program, which reads the keyboard map
# when told it changed, can see a key under the next character's mapping: under
# load characters were lost or doubled. Called before the program starts.
map_characters() {
  local text=$1 i char keysym keycode
  local -a free
  mapfile -t free < <(xmodmap -pke | awk '$1 == "keycode" && NF == 3 && $2 > 8 { print $2 }')
  for ((i = 0; i < ${#text}; i++)); do
    char=${text:i:1}
    [ "$(printf '%d' "'$char")" -gt 127 ] || continue
    keysym=$(printf 'U%04X' "'$char")
    xmodmap -pke | grep -qw "$keysym" && continue
    [ "${#free[@]}" -gt 1 ] || { echo "  no free keycode left for $char" >&2; return 1; }
    keycode=${free[0]}
    free=("${free[@]:1}")   # the last free one stays for xdotool's own use
    xmodmap -e "keycode $keycode = $keysym $keysym"
  done
}

# Focuses a keyword field with its accelerator (which selects the field's text,
# so typing replaces it), types the text and reads the field back by copying it
# with Ctrl+A, Ctrl+C, so that a lost key shows as such and not as a wrong password.
type_into_field() {
  local accelerator=$1 text=$2
  xdotool key "$accelerator"
  xdotool type -- "$text"
  xdotool key ctrl+a ctrl+c
  wait_clipboard "$text" && return 0
  echo "  the field reached by $accelerator shows \"$(clipboard)\" after typing \"$text\"" >&2
  return 1
}

# Types both keywords and checks the copied password against the golden file.
keywords_expect_golden() {
  local keyword1=$1 keyword2=$2 expected
  expected=$(golden_password "$(cp932_hex "$keyword1")" "$keyword2") || return 1
  map_characters "$keyword1$keyword2" || return 1
  start_kelvaro || return 1
  type_into_field alt+1 "$keyword1" || return 1
  type_into_field alt+2 "$keyword2" || return 1
  generate_and_copy_expect "$expected"
}

scenario_enter_at_start() {
  start_kelvaro || return 1
  # Empty keywords with the default settings give eight times the first pool character.
  generate_and_copy_expect "AAAAAAAA" || return 1
  if ! clipboard -t TARGETS | grep -qx 'x-kde-passwordManagerHint'; then
    echo "  clipboard targets lack x-kde-passwordManagerHint: $(clipboard -t TARGETS | tr '\n' ' ')" >&2
    return 1
  fi
  local hint
  hint=$(clipboard -t x-kde-passwordManagerHint)
  [ "$hint" = "secret" ] || { echo "  x-kde-passwordManagerHint is \"$hint\", expected \"secret\"" >&2; return 1; }
}

scenario_ascii_keywords() { keywords_expect_golden "abc" "12345"; }

scenario_japanese_keyword() { keywords_expect_golden "パスワード" "777"; }

scenario_alt_q_quits() {
  start_kelvaro || return 1
  xdotool key alt+q
  wait_exit || return 1
  [ "$exit_code" -eq 0 ] || { echo "  exit code $exit_code, expected 0" >&2; return 1; }
}

# Alt+F4 is the window manager's close binding: openbox sends the window a
# WM_DELETE_WINDOW request, as the close box of the title bar does.
scenario_window_close_quits() {
  start_kelvaro || return 1
  xdotool key alt+F4
  wait_exit || return 1
  [ "$exit_code" -eq 0 ] || { echo "  exit code $exit_code, expected 0" >&2; return 1; }
}

# The same password from the window and from kelvaro-cli (named by
# KELVARO_CLI), with a Japanese Keyword1 that no golden row holds.
scenario_window_and_cli_agree() {
  local keyword1="鍵と錠前" keyword2="2468" expected
  [ -x "${KELVARO_CLI:-}" ] || { echo "  KELVARO_CLI does not name the kelvaro-cli executable" >&2; return 1; }
  expected=$(printf '%s\n%s\n' "$keyword1" "$keyword2" | "$KELVARO_CLI" image) || return 1
  [ -n "$expected" ] || { echo "  kelvaro-cli printed no password" >&2; return 1; }
  map_characters "$keyword1$keyword2" || return 1
  start_kelvaro || return 1
  type_into_field alt+1 "$keyword1" || return 1
  type_into_field alt+2 "$keyword2" || return 1
  generate_and_copy_expect "$expected"
}

run() {
  local name=$1 scenario=$2
  if "$scenario"; then
    echo "PASS $name"
    passed=$((passed + 1))
  else
    echo "FAIL $name"
    failed=$((failed + 1))
  fi
  stop_kelvaro
}

run "enter at start, Alt+C copies AAAAAAAA with the secret hint" scenario_enter_at_start
run "keywords abc / 12345 give the golden password" scenario_ascii_keywords
run "Japanese keyword1 パスワード / 777 gives the golden password" scenario_japanese_keyword
run "Alt+Q quits with exit code 0" scenario_alt_q_quits
run "closing the window (Alt+F4 via the window manager) quits with exit code 0" scenario_window_close_quits
run "Japanese keyword1 鍵と錠前 / 2468: the window and kelvaro-cli give the same password" scenario_window_and_cli_agree

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]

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

source "$(dirname "$0")/../x-session.sh"
passed=0
failed=0

# Types both keywords and checks the copied password against the golden file.
keywords_expect_golden() {
  local keyword1=$1 keyword2=$2 expected
  expected=$(golden_password "$golden" "$keyword1" "$keyword2") || return 1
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

# Kanji, hiragana, half-width katakana with its sound mark, and the wave dash:
# a golden row, which kelvaro-cli and the web page are also checked against.
scenario_mixed_japanese_keyword() { keywords_expect_golden "合言葉は鍵ｶｷﾞ〜" "13579"; }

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
run "Japanese keyword1 合言葉は鍵ｶｷﾞ〜 / 13579 gives the golden password" scenario_mixed_japanese_keyword
run "Alt+Q quits with exit code 0" scenario_alt_q_quits
run "closing the window (Alt+F4 via the window manager) quits with exit code 0" scenario_window_close_quits
run "Japanese keyword1 鍵と錠前 / 2468: the window and kelvaro-cli give the same password" scenario_window_and_cli_agree

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]

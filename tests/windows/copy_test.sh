#!/usr/bin/env bash
# kelvaro.exe's copy paths under Wine that the form test does not take:
#   copy_test.sh SOURCE_DIR KELVARO_EXE PROBE_EXE PREFIX_TEMPLATE
# Copy while another program holds the clipboard open: the error box says
# so (caption "Kelvaro", the message with its full stop, the window
# disabled under it), OK closes it, and the window goes on working: Copy
# then copies. The password field's context menu Copy puts the password on
# the X clipboard with the formats that keep a secret out of Windows'
# clipboard history, as the Copy button does.
# Runs inside tests/run-in-x.sh.
set -uo pipefail
source_dir=$1 kelvaro_exe=$2 probe_exe=$3 prefix_template=$4
source "$source_dir/tests/windows/wine-session.sh"
use_prefix 96
start_kelvaro ja_JP.UTF-8 || exit 1

expected_formats="format CF_UNICODETEXT
format ExcludeClipboardContentFromMonitorProcessing 0
format CanIncludeInClipboardHistory 0
format CanUploadToCloudClipboard 0"

probe settext edtKey1 hello settext edtKey2 123
keys alt+g
password=$(probe text edtImgPwd)
check "the password to copy" MhMwxZvZ "$password"

# --- The clipboard held open by another program: Copy fails, and says so.
before_box=$(probe state)
start_beside hold-clipboard || exit 1
xdotool key --clearmodifiers alt+c
check "Copy with the clipboard held: the error box (caption, text, window disabled)" \
  "Kelvaro	The clipboard is in use by another program.	0" "$(probe wait-box)"
shot error-box
xdotool key --clearmodifiers Return
probe wait-no-box
end_beside >/dev/null
settle
check "after the box: the focus where it was" "$before_box" "$(probe state)"
printf 'before' | xclip -selection clipboard -i
keys alt+c
check "Copy once the clipboard is free: the formats" "$expected_formats
text $password" "$(probe clipboard)"
keys alt+g
check "Generate after the box" "$password" "$(probe text edtImgPwd)"

# --- The password field's context menu: Copy.
printf 'before' | xclip -selection clipboard -i
read -r x y < <(probe center edtImgPwd)
xdotool mousemove "$x" "$y" click 1
settle
xdotool mousemove "$x" "$y" click 3
probe wait-menu
keys c
check "context menu Copy: the X clipboard" "$password" "$(clipboard)"
check "context menu Copy: the formats" "$expected_formats
text $password" "$(probe clipboard)"

xdotool key --clearmodifiers alt+q
wait_exit
check "Quit: exit code" 0 "$exit_code"
[ "$failures" -eq 0 ] || { echo "$failures check(s) failed"; exit 1; }
echo "all checks passed"

# The steps of a user's session with the real kelvaro window, for the X
# tests' shell scripts (source it): start the program, type into a field,
# Generate and Copy, read the clipboard with xclip. Needs an X server with a
# window manager (tests/run-in-x.sh) and, before sourcing, `kelvaro` set to
# the program. Every wait ends when its condition holds; only a failure waits
# the whole wait_secs.

# xdotool turns the typed text into characters by the locale's encoding.
export LC_ALL=C.UTF-8

wait_secs=60
kelvaro_pid=""
# The window's, the program's end and the clipboard's waits and reads.
source "$(dirname "${BASH_SOURCE[0]}")/x-waits.sh"

stop_kelvaro() {
  if [ -n "$kelvaro_pid" ] && kill -0 "$kelvaro_pid" 2>/dev/null; then
    kill "$kelvaro_pid" 2>/dev/null || true
    wait "$kelvaro_pid" 2>/dev/null || true
  fi
  kelvaro_pid=""
}
trap stop_kelvaro EXIT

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
  activate_kelvaro_window --all --pid "$kelvaro_pid"
}

# Gives every character of the text outside the keyboard map a key of its own,
# on keycodes that have none. Otherwise xdotool remaps one spare key for each
# such character while typing, and the program, which reads the keyboard map
# when told it changed, can see a key under the next character's mapping: under
# load characters were lost or doubled. Called before the program starts;
# the keys an earlier call gave are taken back first, so that each scenario
# has every spare keycode for its own text.
mapped_keycodes=()
map_characters() {
  local text=$1 i char keysym keycode
  local -a free
  for keycode in "${mapped_keycodes[@]}"; do xmodmap -e "keycode $keycode ="; done
  mapped_keycodes=()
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
    mapped_keycodes+=("$keycode")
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

# The code page 932 bytes of a UTF-8 text as the golden file writes them:
# upper-case hexadecimal, "-" for the empty text.
cp932_hex() {
  local hex
  hex=$(printf '%s' "$1" | iconv -f UTF-8 -t CP932 | od -An -v -tx1 | tr -d ' \n' | tr a-f A-F)
  printf '%s' "${hex:--}"
}

# The one password the golden file ($1) promises for both keywords with the
# default settings (tests/golden.py reads it).
golden_password() {
  /usr/bin/python3 "$(dirname "${BASH_SOURCE[0]}")/golden.py" password "$1" "$(cp932_hex "$2")" "$3"
}

#!/usr/bin/env bash
# Runs accessibility.py against the program on an accessibility bus of its
# own: inside a private D-Bus session, with the AT-SPI bus started in it;
# once under each of four locales (tests/with-locale.sh builds them): the
# descriptions are Japanese under Japanese and C, English under the others;
# then accessibility_texts.py, with accessibility switched on the usual way.
#   tests/e2e/accessibility.sh <kelvaro>   (inside tests/run-in-x.sh)
set -uo pipefail

if [ -z "${KELVARO_A11Y_SESSION:-}" ]; then
  exec env KELVARO_A11Y_SESSION=1 dbus-run-session -- bash "$0" "$@"
fi

/usr/libexec/at-spi-bus-launcher --launch-immediately &
launcher=$!
# Debian's python3-pyatspi is installed for the system's Python only.
here=$(dirname "$0")
status=0
for case in ja_JP.UTF-8=ja C=ja en_US.UTF-8=en de_DE.UTF-8=en; do
  "$here/../with-locale.sh" "${case%=*}" /usr/bin/python3 "$here/accessibility.py" "$@" "${case#*=}" || status=1
done
# What any program on the bus reads of the fields, and what docs/security.md says of it.
/usr/bin/python3 "$here/accessibility_texts.py" "$@" "$here/../../docs/security.md" || status=1
kill "$launcher" 2>/dev/null
wait
exit $status

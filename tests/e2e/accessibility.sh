#!/usr/bin/env bash
# Runs accessibility.py against the program on an accessibility bus of its
# own: inside a private D-Bus session, with the AT-SPI bus started in it.
#   tests/e2e/accessibility.sh <kelvaro>   (inside tests/run-in-x.sh)
set -uo pipefail

if [ -z "${KELVARO_A11Y_SESSION:-}" ]; then
  exec env KELVARO_A11Y_SESSION=1 dbus-run-session -- bash "$0" "$@"
fi

/usr/libexec/at-spi-bus-launcher --launch-immediately &
launcher=$!
# Debian's python3-pyatspi is installed for the system's Python only.
/usr/bin/python3 "$(dirname "$0")/accessibility.py" "$@"
status=$?
kill "$launcher" 2>/dev/null
wait
exit $status

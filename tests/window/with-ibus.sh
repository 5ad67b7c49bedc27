#!/usr/bin/env bash
# Runs a command with a real input method: ibus with its Japanese engine
# (anthy), in a D-Bus session and a home folder of its own, and Qt told to use
# it. Needs an X server (inside tests/run-in-x.sh). Exit 77 when ibus or
# anthy is not installed.
#   tests/window/with-ibus.sh command args...
set -euo pipefail

if [ "${1:-}" != "--in-session" ]; then
  command -v ibus-daemon >/dev/null && [ -e /usr/share/ibus/component/anthy.xml ] || {
    echo "SKIP ibus or ibus-anthy is not installed"; exit 77; }
  exec dbus-run-session -- "$0" --in-session "$@"
fi
shift

home=$(mktemp -d)
# The engine is a Python program started by ibus: it needs the system's Python
# with its GObject bindings, not another one earlier on PATH.
export HOME=$home PATH=/usr/bin:/bin:$PATH
cleanup() {
  ibus exit >/dev/null 2>&1 || true
  rm -rf "$home"
}
trap cleanup EXIT

# Settings live in a plain file in the home folder, read by every ibus
# process. anthy is the one engine (ibus would otherwise go back to the first
# preloaded one, an English keyboard, when a program connects), and it starts
# in hiragana input (mode 0), not Latin (mode 3).
export GSETTINGS_BACKEND=keyfile
gsettings set org.freedesktop.ibus.general preload-engines "['anthy']"
gsettings set org.freedesktop.ibus.engine.anthy.common input-mode 0
ibus-daemon --daemonize --replace --xim >/dev/null 2>&1
# Ready once anthy is the engine: the daemon starts, then the engine process.
deadline=$((SECONDS + 60))
until [ "$(ibus engine 2>/dev/null)" = anthy ]; do
  [ "$SECONDS" -lt "$deadline" ] || { echo "ibus did not take the anthy engine within 60 s" >&2; exit 1; }
  ibus engine anthy >/dev/null 2>&1 || true
  sleep 0.1
done

export QT_IM_MODULE=ibus IBUS_ADDRESS=$(ibus address)
"$@"

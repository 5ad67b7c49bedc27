#!/usr/bin/env bash
# Runs a Windows program under Wine in a prefix of its own:
#   tests/wine-run.sh PREFIX PROGRAM.exe [ARGUMENTS...]
#   tests/wine-run.sh PREFIX                 only makes the prefix
# The cross build's CMAKE_CROSSCOMPILING_EMULATOR, so that CTest runs the
# Windows tests this way. The prefix is made on first use (no network, no
# dialog: no .NET or HTML engine offered), once, even when several tests start
# together. Wine's own messages are off; the program's output is its own.
set -euo pipefail
prefix=$1
shift
export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" WINEARCH=win64
if [ ! -e "$prefix/.made" ]; then
  mkdir -p "$(dirname "$prefix")"
  exec 9>"$prefix.lock"
  flock 9
  if [ ! -e "$prefix/.made" ]; then
    rm -rf "$prefix"
    wineboot -i >/dev/null 2>&1
    wineserver -w
    touch "$prefix/.made"
  fi
  exec 9>&-
fi
[ $# -eq 0 ] || exec wine "$@"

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
[ $# -eq 0 ] && exit 0
# A server kept for 10 s after its last program, rather than one started for
# each program (a program then starts in a tenth of the time); it exits 0
# only when it started one. A new server's first program starts Wine's
# services, which keep that program's standard error for their whole life:
# a caller reading it to its end would wait seconds for them to exit, at
# every program that found no server. So a first program with nothing of the
# caller's starts them, while others wait for it on the lock (which the
# server and services must not inherit: they would hold it for their life).
exec 8>"$prefix.server.lock"
flock 8
if wineserver -p10 >/dev/null 2>&1 8>&-; then
  wine cmd.exe /c exit </dev/null >/dev/null 2>&1 8>&- || true
fi
exec 8>&-
exec wine "$@"

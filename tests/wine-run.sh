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
  # Wine can fail to make a prefix with no cause of ours (seen once, on a
  # fresh machine with its two cores busy building; never in 17 tries since,
  # loaded or not): what Wine said is shown, and a failed prefix is made once
  # more from nothing, noted in $prefix.restarted too.
  attempt=0
  while [ ! -e "$prefix/.made" ]; do
    attempt=$((attempt + 1))
    rm -rf "$prefix"
    status=0
    wineboot -i >"$prefix.boot.$attempt" 2>&1 || status=$?
    wineserver -w || true
    if [ "$status" -eq 0 ]; then
      touch "$prefix/.made"
    else
      echo "wine-run.sh: wineboot -i failed to make $prefix (status $status, try $attempt of 2); it said:" >&2
      tail -n 20 "$prefix.boot.$attempt" >&2
      [ "$attempt" -lt 2 ] || exit 1
      echo "$(date -u +%FT%TZ) wineboot -i failed with status $status; made once more" >>"$prefix.restarted"
    fi
  done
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
# A server whose 10 s have passed closes its socket at once but holds its
# lock for seconds more, until its services have gone: `wineserver -p10`
# then says a server runs, and the program's own Wine, refused, starts one of
# its own after it (without the 10 s: Debian's wineserver is -p0), and with
# it the services on the program's standard error; the programs after it
# meet that server's end at once, and so on (seen with strace: ECONNREFUSED,
# then wineserver -p0, then wineboot --init under the program). So when no
# program of ours runs and the last one ended 5 s ago or more, such a server's
# end is waited for first (a server younger than that takes a program; one
# gone is not waited for). The programs running: a file each in $programs.
programs=$prefix.programs
mkdir -p "$programs"
running=false
for program in "$programs"/*; do
  [ -e "$program" ] || continue
  if kill -0 "${program##*/}" 2>/dev/null; then running=true; else rm -f "$program"; fi
done
if ! $running && [ $((EPOCHSECONDS - $(stat -c %Y "$programs"))) -ge 5 ]; then
  wineserver -w 8>&-
fi
if wineserver -p10 >/dev/null 2>&1 8>&-; then
  wine cmd.exe /c exit </dev/null >/dev/null 2>&1 8>&- || true
fi
: >"$programs/$$"
exec 8>&-
# Started once more if Wine itself failed to start it (tests/wine-start.sh).
status=0
"$(dirname "$0")/wine-start.sh" "$@" || status=$?
rm -f "$programs/$$"
exit "$status"

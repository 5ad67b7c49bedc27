#!/usr/bin/env bash
# Runs a Windows program under Wine in the prefix WINEPREFIX names:
#   tests/wine-start.sh PROGRAM.exe [ARGUMENTS...]
# Wine that cannot start a program at all may end at once with no word (seen
# about once in a thousand starts with many at a time, while the server ran:
# its client gave up before the program's first instruction, its input
# unread). No Windows program starts under Wine in less than 30 ms (40 ms at
# the fastest here), so an end that soon, with a failure, is Wine's: the
# program is started once more (what it would have read is still there), and
# that is noted in $WINEPREFIX.restarted (not on standard error, which tests
# compare); a second such end is said on standard error. A program that ran
# is never run again. Its exit status is the program's.
set -uo pipefail
# (EPOCHREALTIME in microseconds: its decimal point is the locale's.)
now_us() { echo "${EPOCHREALTIME//[!0-9]/}"; }
for attempt in 1 2; do
  start=$(now_us)
  status=0
  wine "$@" || status=$?
  took=$((($(now_us) - start) / 1000))
  [ "$status" -ne 0 ] && [ "$took" -lt 30 ] || break
  said="wine-start.sh: wine ended with status $status after $took ms, too soon for $1 to have started: Wine itself failed to start it"
  if [ "$attempt" -eq 1 ]; then
    echo "$(date -u +%FT%TZ) $said; started once more" >>"$WINEPREFIX.restarted"
  else
    echo "$said (twice)" >&2
  fi
done
exit "$status"

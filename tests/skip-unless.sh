#!/usr/bin/env bash
# Runs a test that needs tools a build does not: where one is missing, the
# test is skipped (exit 77, its SKIP_RETURN_CODE) with one line naming it and
# the deps.sh group that installs it, so that a build with only the build
# dependencies passes. The test command (scripts/test.sh) installs every tool
# and fails on any skip.
#   skip-unless.sh [TOOL | --file PATH]... -- COMMAND [ARGS...]
set -euo pipefail
while [ $# -gt 0 ] && [ "$1" != -- ]; do
  if [ "$1" = --file ]; then
    [ -e "$2" ] || { echo "SKIP: $2 is missing: bash scripts/deps.sh test installs it"; exit 77; }
    shift 2
  else
    command -v "$1" >/dev/null 2>&1 || { echo "SKIP: $1 is missing: bash scripts/deps.sh test installs it"; exit 77; }
    shift
  fi
done
shift
exec "$@"

#!/usr/bin/env bash
# The commit a build names (cmake/Commit.cmake, and tests/commit.py, which the
# tests compare --version with): git's HEAD in a checkout of the sources; in
# sources outside git (a release tarball) the id in .commit, also when the
# tarball is unpacked inside some other git checkout; else "unknown".
#   commit_rule_test.sh <source folder>
set -euo pipefail
source=$(cd "$1" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/kelvaro-commit-test.XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
named() { cmake -DKELVARO_SOURCE_DIR="$1" -P "$source/cmake/Commit.cmake"; }
python_named() { /usr/bin/python3 -c 'import sys; sys.path.insert(0, sys.argv[1]); from commit import source_commit; print(source_commit(sys.argv[2]))' "$source/tests" "$1"; }
expect() {
  local what=$1 dir=$2 want=$3 got_cmake got_python
  got_cmake=$(named "$dir")
  got_python=$(python_named "$dir")
  if [ "$got_cmake" = "$want" ] && [ "$got_python" = "$want" ]; then
    echo "PASS: $what: $want"
  else
    echo "FAIL: $what: want $want, cmake says $got_cmake, tests/commit.py $got_python"
    failures=$((failures + 1))
  fi
}

expect "the sources' own checkout" "$source" "$(git -C "$source" rev-parse HEAD)"
id=0123456789abcdef0123456789abcdef01234567
mkdir -p "$work/tarball"
echo "$id" >"$work/tarball/.commit"
expect "a tarball's .commit" "$work/tarball" "$id"
git init --quiet "$work/outer"
git -C "$work/outer" -c user.name=t -c user.email=t@t commit --quiet --allow-empty -m outer
mkdir -p "$work/outer/kelvaro-1.00"
echo "$id" >"$work/outer/kelvaro-1.00/.commit"
expect "a tarball unpacked inside another checkout" "$work/outer/kelvaro-1.00" "$id"
mkdir -p "$work/bare"
expect "sources with neither" "$work/bare" unknown
[ $failures -eq 0 ] || exit 1

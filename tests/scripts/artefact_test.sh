#!/usr/bin/env bash
# The README's check of a page one was given, done by scripts/check-artefact.sh
# as a user would: the page names its commit, and a clone of the repository
# at that commit builds the same bytes. The page is the build's own when it
# was built from the commit as committed; otherwise (uncommitted changes, or
# another commit) one is built first in a clean clone. Then: a page naming no
# commit, and a file that is neither page nor package, are refused.
#   artefact_test.sh <source folder> <web dir>
set -euo pipefail
source=$(cd "$1" && pwd)
web=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/kelvaro-artefact-test.XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
pass() { echo "PASS: $1"; }
fail() { echo "FAIL: $1"; failures=$((failures + 1)); }

commit=$(git -C "$source" rev-parse HEAD)
page=$web/kelvaro.html
named=$(grep -o '<meta name="kelvaro-commit" content="[0-9a-f]*">' "$page" | sed 's/.*content="\([0-9a-f]*\)".*/\1/') || true
if [ "$named" = "$commit" ] && [ -z "$(git -C "$source" status --porcelain --untracked-files=no)" ]; then
  echo "The page in $web was built from commit $commit as committed: checking it."
else
  echo "The page in $web is not commit $commit's as committed (it names '${named}'): building that first."
  git clone --quiet --no-checkout "$source" "$work/given"
  git -C "$work/given" -c advice.detachedHead=false checkout --quiet --detach "$commit"
  (cd "$work/given" && CCACHE_DISABLE=1 bash scripts/build-web.sh) >"$work/given.log" 2>&1 || {
    cat "$work/given.log"
    fail "the page builds in a clean clone"
    exit 1
  }
  page=$work/given/build/web/kelvaro.html
fi
mkdir -p "$work/copy"
cp "$page" "$work/copy/kelvaro.html"
grep -q "title=\"Built from commit $commit\"" "$work/copy/kelvaro.html" &&
  pass "the page's version label names commit $commit" || fail "the page's version label names commit $commit"

status=0
output=$(KELVARO_CHECK_WORK=$work/check bash "$source/scripts/check-artefact.sh" "$work/copy/kelvaro.html" "$source" 2>&1) ||
  status=$?
echo "$output"
[ $status -eq 0 ] && grep -q "^The same: kelvaro.html is what commit $commit makes.$" <<<"$output" &&
  pass "check-artefact.sh finds the commit, clones, builds and finds the same page" ||
  fail "check-artefact.sh finds the commit, clones, builds and finds the same page (status $status)"

sed 's/<meta name="kelvaro-commit" content="[0-9a-f]*">//' "$work/copy/kelvaro.html" >"$work/copy/unnamed.html"
status=0
output=$(bash "$source/scripts/check-artefact.sh" "$work/copy/unnamed.html" "$source" 2>&1) || status=$?
[ $status -eq 2 ] && grep -q "names no commit" <<<"$output" &&
  pass "a page that names no commit is refused with status 2" || fail "a page that names no commit is refused ($status: $output)"
status=0
output=$(bash "$source/scripts/check-artefact.sh" "$source/README.md" "$source" 2>&1) || status=$?
[ $status -eq 2 ] && pass "a file that is neither page nor package is refused" || fail "README.md refused ($status: $output)"

[ $failures -eq 0 ] || { echo "$failures check(s) failed"; exit 1; }

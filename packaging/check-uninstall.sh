#!/usr/bin/env bash
# Installs a configured and built tree into a scratch prefix and removes it
# with scripts/uninstall.sh: the prefix must be as before the install, on a
# machine that has the shared folders (bin, share/applications, ...) already,
# and on one that has none of them no file and no folder of Kelvaro's own may
# be left.
#   packaging/check-uninstall.sh <build dir>
set -uo pipefail

build=${1:?usage: check-uninstall.sh <build dir>}
build=$(cd "$build" && pwd)
source_dir=$(cd "$(dirname "$0")/.." && pwd)
prefix=$build/uninstall-check

# shellcheck source=check-lib.sh
. "$(dirname "$0")/check-lib.sh"

tree() { (cd "$prefix" && find . -mindepth 1 | LC_ALL=C sort); }
install() {
  cmake --install "$build" --prefix "$prefix" >"$build/uninstall-check.log" 2>&1 || {
    cat "$build/uninstall-check.log"
    fail "cmake --install into $prefix"
    finish
  }
}

# A machine with no shared folder yet: only those remain, empty.
rm -rf "$prefix"
mkdir -p "$prefix"
install
installed=$(tree | wc -l)
check "the install wrote into $prefix ($installed entries)" test "$installed" -gt 10
bash "$source_dir/scripts/uninstall.sh" "$build"
files=$(cd "$prefix" && find . ! -type d)
check "no file left${files:+: $files}" test -z "$files"
own=$(tree | grep -E '/kelvaro(/|$)')
check "no folder of Kelvaro's own left${own:+: $own}" test -z "$own"

# A machine where the shared folders exist (those left just now): as before.
before=$(tree)
install
bash "$source_dir/scripts/uninstall.sh" "$build"
after=$(tree)
if [ "$before" = "$after" ]; then
  pass "the prefix is as before the install"
else
  fail "the prefix is as before the install"
  diff <(echo "$before") <(echo "$after")
fi
# Run again, it removes nothing and fails on nothing.
check "a second removal succeeds" bash "$source_dir/scripts/uninstall.sh" "$build"
rm -rf "$prefix"
finish

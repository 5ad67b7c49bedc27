#!/usr/bin/env bash
# Installs a configured and built tree into a scratch folder inside it and
# checks what lands there: the program, the desktop entry, the icons and the
# AppStream metadata, each also run through its validator.
#   packaging/check-install.sh <build dir>
set -uo pipefail

build=${1:?usage: check-install.sh <build dir>}
build=$(cd "$build" && pwd)
prefix=$build/install-check
app_id=io.github.kelvaro.kelvaro

passed=0
failed=0
pass() { echo "PASS: $1"; passed=$((passed + 1)); }
fail() { echo "FAIL: $1"; failed=$((failed + 1)); }
check() {  # label command...: passes when the command succeeds
  local label=$1
  shift
  if "$@"; then pass "$label"; else fail "$label"; fi
}
finish() { echo "$passed passed, $failed failed"; [ "$failed" -eq 0 ]; exit; }

rm -rf "$prefix"
if cmake --install "$build" --prefix "$prefix" >"$build/install-check.log" 2>&1; then
  pass "cmake --install into $prefix"
else
  cat "$build/install-check.log"
  fail "cmake --install into $prefix"
  finish
fi

bin=$prefix/bin/kelvaro
desktop=$prefix/share/applications/kelvaro.desktop
metainfo=$prefix/share/metainfo/$app_id.metainfo.xml

check "bin/kelvaro is an executable file" test -f "$bin" -a -x "$bin"
check "desktop entry installed" test -f "$desktop"
check "metainfo installed" test -f "$metainfo"

for size in 16 32; do
  icon=$prefix/share/icons/hicolor/${size}x${size}/apps/kelvaro.png
  if [ ! -f "$icon" ]; then
    fail "${size}x${size} icon installed"
    continue
  fi
  actual=$(identify -format '%m %wx%h' "$icon" 2>&1)
  check "${size}x${size} icon is a ${size}x${size} PNG (is: $actual)" test "$actual" = "PNG ${size}x${size}"
done

# Nothing else is installed: every file is listed here.
expected=$(printf '%s\n' bin/kelvaro share/applications/kelvaro.desktop \
  bin/kelvaro-cli share/man/man1/kelvaro-cli.1.gz \
  share/icons/hicolor/16x16/apps/kelvaro.png share/icons/hicolor/32x32/apps/kelvaro.png \
  "share/metainfo/$app_id.metainfo.xml" | sort)
actual=$(cd "$prefix" && find . -type f -o -type l | sed 's|^\./||' | sort)
if [ "$expected" = "$actual" ]; then
  pass "the tree holds exactly the expected files"
else
  fail "the tree holds exactly the expected files"
  diff <(echo "$expected") <(echo "$actual")
fi

# The desktop entry: the validator must print no error or warning (hints are
# printed but allowed), and Exec and Icon must name what was installed.
if [ -f "$desktop" ]; then
  out=$(desktop-file-validate "$desktop" 2>&1); rc=$?
  [ -n "$out" ] && echo "$out"
  if [ $rc -eq 0 ] && ! grep -qE ': (error|warning):' <<<"$out"; then
    pass "desktop-file-validate"
  else
    fail "desktop-file-validate"
  fi
  check "desktop entry runs kelvaro" grep -qx 'Exec=kelvaro' "$desktop"
  check "desktop entry uses the kelvaro icon" grep -qx 'Icon=kelvaro' "$desktop"
fi

# The AppStream metadata, alone and against the installed tree (its
# launchable must name the installed desktop entry).
if [ -f "$metainfo" ]; then
  out=$(appstreamcli validate --no-net "$metainfo" 2>&1); rc=$?
  echo "$out"
  check "appstreamcli validate --no-net" test $rc -eq 0
  out=$(appstreamcli validate-tree --no-net "$prefix" 2>&1); rc=$?
  echo "$out"
  check "appstreamcli validate-tree --no-net" test $rc -eq 0
  launchable=$(sed -n 's|.*<launchable type="desktop-id">\(.*\)</launchable>.*|\1|p' "$metainfo")
  check "launchable '$launchable' is installed" test -n "$launchable" -a -f "$prefix/share/applications/$launchable"
fi

finish

#!/usr/bin/env bash
# Builds the web page and the program alone (the `app` preset: no tests, no
# benchmarks) and makes the three Debian packages with CPack
# (build/app/kelvaro_*.deb, the window; kelvaro-cli_*.deb; kelvaro-web_*_all.deb,
# the page), then checks them as a distribution would: lintian clean,
# software-centre data with its icon, the dependencies, and the hardening of
# every installed program. Prints each one's control data and file list.
#
# The same commit gives the same packages, byte for byte, in any folder, at any
# time, under any time zone, locale and umask: its dates are SOURCE_DATE_EPOCH,
# the commit's time unless set (scripts/check-reproducible.sh checks this).
set -euo pipefail
cd "$(dirname "$0")/.."
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  SOURCE_DATE_EPOCH=$(git log -1 --format=%ct 2>/dev/null) || {
    echo "package.sh: not a git checkout; set SOURCE_DATE_EPOCH to the sources' date" >&2
    exit 1
  }
fi
export SOURCE_DATE_EPOCH
if [ -n "$(git status --porcelain --untracked-files=no 2>/dev/null)" ]; then
  echo "package.sh: note: the sources have uncommitted changes; this package is not the commit's" >&2
fi

source scripts/need.sh
need package cmake ninja g++ dpkg-shlibdeps lintian appstreamcli file
bash scripts/build-web.sh
cmake --preset app -DKELVARO_WEB_DIR="$PWD/build/web" >/dev/null
cmake --build --preset app
bash packaging/check-hardening.sh build/app Release
bash packaging/check-package.sh build/app

rm -f build/app/kelvaro*.deb
cp build/app/package-check/kelvaro*.deb build/app/
for deb in build/app/kelvaro*.deb; do
  echo
  echo "Package: $deb"
  dpkg-deb --info "$deb"
  echo
  dpkg-deb --contents "$deb"
done

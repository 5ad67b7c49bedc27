#!/usr/bin/env bash
# Builds the web page and the release preset and makes the Debian package with CPack
# (build/release/kelvaro_*.deb), then checks it as a distribution would:
# lintian clean, software-centre data with its icon, the dependencies, and the
# hardening of every installed program. Prints the control data and file list.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
bash scripts/build-web.sh
cmake --preset release -DKELVARO_WEB_DIR="$PWD/build/web" >/dev/null
cmake --build --preset release
bash packaging/check-hardening.sh build/release Release
bash packaging/check-package.sh build/release

rm -f build/release/kelvaro_*.deb
cp build/release/package-check/kelvaro_*.deb build/release/
debs=(build/release/kelvaro_*.deb)
deb=${debs[0]}
echo
echo "Package: $deb"
dpkg-deb --info "$deb"
echo
dpkg-deb --contents "$deb"

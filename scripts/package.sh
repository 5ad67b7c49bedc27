#!/usr/bin/env bash
# Builds the release preset and makes the Debian package with CPack, then
# prints the package's path, control data and file list. Fails when the
# package's Depends line lacks the Qt 6 libraries or the window's fonts.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake --preset release >/dev/null
cmake --build --preset release
rm -f build/release/kelvaro_*.deb
(cd build/release && cpack)

debs=(build/release/kelvaro_*.deb)
deb=${debs[0]}
echo
echo "Package: $deb"
dpkg-deb --info "$deb"
echo
dpkg-deb --contents "$deb"
echo

depends=$(dpkg-deb --field "$deb" Depends)
missing=()
for needed in libqt6widgets6 libqt6gui6 libqt6core6 fonts-ipafont-gothic fonts-liberation2; do
  grep -qE "(^|, )$needed( |,|$)" <<<"$depends" || missing+=("$needed")
done
if [ ${#missing[@]} -ne 0 ]; then
  echo "Depends lacks: ${missing[*]}" >&2
  echo "Depends: $depends" >&2
  exit 1
fi
echo "Depends: $depends"

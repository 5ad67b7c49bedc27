#!/usr/bin/env bash
# Makes the Wine prefix the window's tests start from, once per test run:
#   make-prefix.sh DIR
# No network, no dialog (no .NET or HTML engine offered). The Japanese faces
# Windows has are mapped to the IPA fonts, so that Japanese draws as text.
set -euo pipefail
dir=$1
export WINEPREFIX=$dir WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" WINEARCH=win64
rm -rf "$dir"
mkdir -p "$(dirname "$dir")"
wineboot -i >/dev/null 2>&1
for face in 'ＭＳ Ｐゴシック' 'MS PGothic' 'MS UI Gothic' 'ＭＳ ゴシック' 'MS Gothic'; do
  wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v "$face" /t REG_SZ /d IPAPGothic /f >/dev/null 2>&1
done
wineserver -w

#!/usr/bin/env bash
# Makes the Wine prefix the window's tests start from, once per test run:
#   make-prefix.sh DIR BUILD_PREFIX
# A copy of the build's prefix (tests/wine-run.sh makes it, with the build,
# with no network and no dialog), rather than a Wine start-up of its own
# (link-prefix.sh). The Japanese faces Windows has are mapped to the IPA
# fonts, so that Japanese draws as text: written into the registry file
# while no Wine server has the prefix open, so no Wine program runs here.
set -euo pipefail
dir=$1 from=$2
here=$(dirname "$0")
"$here/../wine-run.sh" "$from"
"$here/link-prefix.sh" "$from" "$dir"
faces=()
for face in 'ＭＳ Ｐゴシック' 'MS PGothic' 'MS UI Gothic' 'ＭＳ ゴシック' 'MS Gothic'; do
  faces+=("$face" sz IPAPGothic)
done
python3 "$here/reg-set.py" "$dir/user.reg" 'Software\Wine\Fonts\Replacements' "${faces[@]}"

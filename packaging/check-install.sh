#!/usr/bin/env bash
# Installs a configured and built tree into a scratch folder inside it and
# checks what lands there: the programs with their manual pages, the desktop
# entry and the icons (named after the application's id), the AppStream
# metadata, the copyright file and the changelog (or NEWS instead, when
# configured with KELVARO_INSTALL_DEBIAN_DOCS=OFF), each also run through its
# validator, and that all of them carry the project's version.
#   packaging/check-install.sh <build dir> <project version>
set -uo pipefail

usage="usage: check-install.sh <build dir> <project version>"
build=${1:?$usage}
version=${2:?$usage}
build=$(cd "$build" && pwd)
source_dir=$(cd "$(dirname "$0")/.." && pwd)
prefix=$build/install-check
app_id=io.github.kelvaro.kelvaro

# shellcheck source=check-lib.sh
. "$(dirname "$0")/check-lib.sh"

rm -rf "$prefix"
if cmake --install "$build" --prefix "$prefix" >"$build/install-check.log" 2>&1; then
  pass "cmake --install into $prefix"
else
  cat "$build/install-check.log"
  fail "cmake --install into $prefix"
  finish
fi

bin=$prefix/bin/kelvaro
desktop=$prefix/share/applications/$app_id.desktop
metainfo=$prefix/share/metainfo/$app_id.metainfo.xml
doc=$prefix/share/doc/kelvaro

check "bin/kelvaro is an executable file" test -f "$bin" -a -x "$bin"
check "desktop entry installed" test -f "$desktop"
check "metainfo installed" test -f "$metainfo"

# The icon at every size launchers and software centres ask for, and drawn.
sizes="16 32 48 64 128 256"
for size in $sizes; do
  icon=$prefix/share/icons/hicolor/${size}x${size}/apps/$app_id.png
  if [ ! -f "$icon" ]; then
    fail "${size}x${size} icon installed"
    continue
  fi
  actual=$(identify -format '%m %wx%h' "$icon" 2>&1)
  check "${size}x${size} icon is a ${size}x${size} PNG (is: $actual)" test "$actual" = "PNG ${size}x${size}"
done
svg=$prefix/share/icons/hicolor/scalable/apps/$app_id.svg
check "scalable icon is an SVG drawing" grep -q '<svg' "$svg"
if rsvg-convert -w 64 -h 64 "$svg" >/dev/null; then pass "scalable icon renders"; else fail "scalable icon renders"; fi

# Every program has its manual page, which man formats without a warning.
programs=()
for file in "$prefix"/bin/*; do programs+=("$(basename "$file")"); done
for program in "${programs[@]}"; do
  page=$prefix/share/man/man1/$program.1.gz
  if [ ! -f "$page" ]; then
    fail "manual page man1/$program.1.gz installed"
    continue
  fi
  check "man1/$program.1.gz is gzipped without name or time stamp" \
    test "$(od -An -tx1 -j4 -N4 "$page" | tr -d ' ')" = 00000000
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null)
  [ -n "$warnings" ] && echo "$warnings"
  check "man1/$program.1.gz formats without warnings" test -z "$warnings"
  check "man1/$program.1.gz is named after $program" zgrep -q "^$program \\\\- " "$page"
  # FILES names this install's folders (a long one with break points, \:),
  # and the web page only when it is installed.
  text=$(zcat "$page" | sed 's/\\://g')
  check "man1/$program.1.gz names the documentation in $prefix/share/doc/kelvaro/" \
    grep -qxF ".IR $prefix/share/doc/kelvaro/ ." <<<"$text"
  if [ -n "$(sed -n 's/^KELVARO_WEB_DIR:PATH=//p' "$build/CMakeCache.txt")" ]; then
    check "man1/$program.1.gz names the installed page $prefix/share/kelvaro/web/kelvaro.html" \
      grep -qxF ".I $prefix/share/kelvaro/web/kelvaro.html" <<<"$text"
  else
    check "man1/$program.1.gz names no web page (none is installed)" bash -c '! zgrep -q "kelvaro/web" "$0"' "$page"
  fi
  check "man1/$program.1.gz names no folder of another prefix" bash -c '! zgrep -E "/usr/(local/)?share" "$0"' "$page"
done

# The Debian-format documents, or the plain NEWS in their place.
debian_docs=$(sed -n 's/^KELVARO_INSTALL_DEBIAN_DOCS:BOOL=//p' "$build/CMakeCache.txt")
if [ "$debian_docs" = OFF ]; then
  doc_files=(NEWS README)
  check "NEWS installed as in the sources" cmp -s "$source_dir/NEWS" "$doc/NEWS"
else
  doc_files=(copyright changelog.gz README)
  # The copyright file in the machine-readable format, with the licence of
  # LICENSE in its Expat paragraph.
  check "copyright file installed" test -f "$doc/copyright"
  check "copyright file is machine-readable (DEP-5)" \
    grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' "$doc/copyright"
  license_terms=$(sed -n '/^Permission is hereby granted/,$p' "$source_dir/LICENSE" | sed 's/^$/./')
  copyright_terms=$(sed -n '/^License: Expat$/,/^$/p' "$doc/copyright" | sed -n '/^ Permission is hereby granted/,/^$/p' |
    sed '/^$/d; s/^ //')
  check "copyright file carries the terms of LICENSE" test "$license_terms" = "$copyright_terms"
  check "copyright file names what the web page's engine statically holds" \
    grep -q "emscripten's emmalloc" "$doc/copyright"
fi

# One version everywhere, as configured from the project's: the window's label,
# the changelog's latest entry and the metadata's latest release.
check "the window shows \"Version $version\"" grep -q "<string>Version $version</string>" "$build/window/Main.ui"
if [ "$debian_docs" = OFF ]; then
  check "changelog.gz not installed" test ! -e "$doc/changelog.gz"
elif [ -f "$doc/changelog.gz" ]; then
  entry=$(zcat "$doc/changelog.gz" | dpkg-parsechangelog -l - -S Version 2>&1)
  check "changelog's latest entry is version $version (is: $entry)" test "$entry" = "$version"
else
  fail "changelog.gz installed"
fi
release=$(sed -n 's|.*<release version="\([^"]*\)".*|\1|p' "$metainfo" | head -n1)
check "metainfo's latest release is version $version (is: $release)" test "$release" = "$version"

# The documentation folder says where the web page is, when there is one.
web_dir=$(sed -n 's/^KELVARO_WEB_DIR:PATH=//p' "$build/CMakeCache.txt")
if [ -n "$web_dir" ]; then
  check "share/doc/kelvaro/README names the web page's folder" grep -q '/usr/share/kelvaro/web/' "$doc/README"
fi

# No placeholder addresses anywhere in what is installed.
placeholders=$(grep -rlaE '[a-z0-9.-]*\.example\.(org|com|net)' "$prefix" 2>/dev/null)
check "no placeholder (example.org) address installed${placeholders:+: $placeholders}" test -z "$placeholders"

# The web page, when the build was given one.
web_files=()
if [ -n "$web_dir" ]; then
  web_files=(kelvaro.html site/index.html site/manifest.webmanifest site/sw.js)
  for f in "${web_files[@]}"; do
    check "web page file $f installed as built" cmp -s "$web_dir/$f" "$prefix/share/kelvaro/web/$f"
  done
fi

# Nothing else is installed: every file is listed here.
expected=$( (printf '%s\n' "share/applications/$app_id.desktop" \
  "share/icons/hicolor/scalable/apps/$app_id.svg" \
  "share/metainfo/$app_id.metainfo.xml"
  for f in "${doc_files[@]}"; do echo "share/doc/kelvaro/$f"; done
  for size in $sizes; do echo "share/icons/hicolor/${size}x${size}/apps/$app_id.png"; done
  for program in "${programs[@]}"; do echo "bin/$program"; echo "share/man/man1/$program.1.gz"; done
  for f in "${web_files[@]}"; do echo "share/kelvaro/web/$f"; done) | sort)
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
  check "desktop entry uses the icon named after $app_id" grep -qx "Icon=$app_id" "$desktop"
  check "desktop entry has search keywords" grep -qE '^Keywords=.+;$' "$desktop"
  for key in Name Comment Keywords; do
    check "desktop entry has $key[ja]" grep -qE "^$key\\[ja\\]=.+" "$desktop"
  done
fi

# The AppStream metadata, alone and against the installed tree (its
# launchable must name the installed desktop entry).
if [ -f "$metainfo" ]; then
  out=$(appstreamcli validate --pedantic --no-net "$metainfo" 2>&1); rc=$?
  echo "$out"
  check "appstreamcli validate --pedantic --no-net" test $rc -eq 0
  out=$(appstreamcli validate-tree --no-net "$prefix" 2>&1); rc=$?
  echo "$out"
  check "appstreamcli validate-tree --no-net" test $rc -eq 0
  check "metadata has its name and summary in Japanese" \
    grep -qE '<(name|summary) xml:lang="ja">' "$metainfo"
  launchable=$(sed -n 's|.*<launchable type="desktop-id">\(.*\)</launchable>.*|\1|p' "$metainfo")
  check "launchable '$launchable' is installed" test -n "$launchable" -a -f "$prefix/share/applications/$launchable"
fi

finish

#!/usr/bin/env bash
# Makes the Debian packages of a configured and built tree with CPack (kelvaro,
# the window; kelvaro-cli; kelvaro-web, the page, when the tree was given it)
# and checks each as a distribution would: lintian (pedantic, informational
# tags too) reports nothing that is not overridden with a reason; for the
# window, `appstreamcli compose` on the unpacked package builds the
# software-centre data with its icon; the control data names the project's
# version, the libraries and fonts each program needs (for kelvaro-cli only
# the C library), and the window's recommends (the Wayland platform
# plugin and the other two packages). The packages are made under umask 002
# (many users' own), and every member must still have a package's fixed mode
# and owner, and no time later than the sources'.
#   packaging/check-package.sh <build dir> [<folder for the packages>]
# The folder defaults to package-check inside the build dir.
set -uo pipefail

build=${1:?usage: check-package.sh <build dir> [<folder for the packages>]}
build=$(cd "$build" && pwd)
out=${2:-$build/package-check}
mkdir -p "$out"
out=$(cd "$out" && pwd)
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")

# shellcheck source=check-lib.sh
. "$(dirname "$0")/check-lib.sh"

rm -f "$out"/kelvaro*.deb
if (cd "$build" && umask 002 && cpack -B "$out") >"$out/cpack.log" 2>&1; then
  pass "cpack made the packages"
else
  cat "$out/cpack.log"
  fail "cpack made the packages"
  finish
fi
arch=$(dpkg --print-architecture)
web_dir=$(sed -n 's/^KELVARO_WEB_DIR:PATH=//p' "$build/CMakeCache.txt")
packages=("kelvaro_${version}_$arch.deb" "kelvaro-cli_${version}_$arch.deb")
[ -n "$web_dir" ] && packages+=("kelvaro-web_${version}_all.deb")
made=$(cd "$out" && ls kelvaro*.deb 2>/dev/null | LC_ALL=C sort)
check "the packages made are ${packages[*]} (are: $(echo $made))" \
  test "$made" = "$(printf '%s\n' "${packages[@]}" | LC_ALL=C sort)"

epoch=${SOURCE_DATE_EPOCH:-$(git -C "$(dirname "$0")" log -1 --format=%ct 2>/dev/null)}
for name in "${packages[@]}"; do
  deb=$out/$name
  package=${name%%_*}
  [ -f "$deb" ] || continue
  echo "== $deb"
  # lintian: every tag of every level, pedantic ones included, must be
  # absent or overridden. Overridden tags are listed with their reasons.
  report=$(lintian --pedantic --display-info --show-overrides --fail-on none "$deb" 2>&1); rc=$?
  echo "$report"
  tags=$(grep -E '^[EWIPX]: ' <<<"$report")
  check "$package: lintian --pedantic --display-info reports no tag that is not overridden" test $rc -eq 0 -a -z "$tags"

  # Modes, owners and times of the archive's members, of the control and data
  # archives' files and folders: folders and programs rwxr-xr-x, other files
  # rw-r--r--, all root's, none later than SOURCE_DATE_EPOCH (the commit's
  # time when unset).
  report=$(python3 - "$deb" "${epoch:-}" <<'EOF'
import io, sys, tarfile
deb, epoch = sys.argv[1], int(sys.argv[2]) if sys.argv[2] else None
data = open(deb, "rb").read()
problems = []
pos = 8
while pos < len(data):
    header = data[pos:pos + 60]
    name, mtime, size = header[:16].decode().strip(), int(header[16:28]), int(header[48:58])
    body = data[pos + 60:pos + 60 + size]
    pos += 60 + size + size % 2
    if epoch is not None and mtime > epoch:
        problems.append(f"{name}: time {mtime} after {epoch}")
    if not name.startswith(("control.tar", "data.tar")):
        continue
    with tarfile.open(fileobj=io.BytesIO(body), mode="r:*") as archive:
        for member in archive.getmembers():
            where = f"{name}: {member.name}"
            mode = member.mode & 0o7777
            wanted = 0o755 if member.isdir() or (member.isfile() and mode & 0o100) else 0o644
            if not member.issym() and mode != wanted:
                problems.append(f"{where}: mode {mode:o}, not {wanted:o}")
            if (member.uid, member.gid) != (0, 0):
                problems.append(f"{where}: owner {member.uid}:{member.gid}, not root")
            if epoch is not None and member.mtime > epoch:
                problems.append(f"{where}: time {member.mtime} after {epoch}")
print("\n".join(problems))
EOF
  )
  [ -n "$report" ] && echo "$report"
  check "$package: every member has a fixed mode, root as owner and no time after ${epoch:-(unknown)}" test -z "$report"
  check "$package: Version is $version" test "$(dpkg-deb --field "$deb" Version)" = "$version"
  placeholders=$(dpkg-deb --field "$deb" | grep -E '\.example\.(org|com|net)')
  check "$package: no placeholder (example.org) address in the control data" test -z "$placeholders"
  contents=$(dpkg-deb -c "$deb")
  for file in copyright changelog.gz; do
    check "$package: has its own $file" grep -qE " \./usr/share/doc/$package/$file\$" <<<"$contents"
  done
done

# The window: appstreamcli compose, as a distribution's archive does for
# software centres; its dependencies and recommends.
deb=$out/${packages[0]}
unpacked=$out/unpacked
result=$out/compose
rm -rf "$unpacked" "$result"
dpkg-deb -x "$deb" "$unpacked"
# The manual pages' FILES name the package's folders, the page among them
# when the package has it.
for page in "$unpacked"/usr/share/man/man1/*.1.gz; do
  check "$(basename "$page") names /usr/share/doc/kelvaro/" zgrep -qxF ".IR /usr/share/doc/kelvaro/ ." "$page"
  if [ -d "$unpacked/usr/share/kelvaro/web" ]; then
    check "$(basename "$page") names /usr/share/kelvaro/web/kelvaro.html" \
      zgrep -qxF ".I /usr/share/kelvaro/web/kelvaro.html" "$page"
  fi
  check "$(basename "$page") names no /usr/local folder" bash -c '! zgrep -q /usr/local "$0"' "$page"
done
report=$(appstreamcli compose --no-net --no-color --result-root="$result" --origin=kelvaro "$unpacked" 2>&1); rc=$?
echo "$report"
check "appstreamcli compose succeeds" test $rc -eq 0
catalog=$(zcat "$result"/usr/share/swcatalog/xml/kelvaro.xml.gz 2>/dev/null)
check "composed data has the icon at 64x64" \
  grep -q '<icon type="cached" width="64" height="64">' <<<"$catalog"
check "composed data has the icon at 128x128" \
  grep -q '<icon type="cached" width="128" height="128">' <<<"$catalog"

# The control data of every package: the version, and the commit it was
# built from, as git (or a tarball's .commit) names it, so that anyone can
# rebuild it and compare (scripts/check-artefact.sh).
commit=$(cmake -DKELVARO_SOURCE_DIR="$(dirname "$0")/.." -P "$(dirname "$0")/../cmake/Commit.cmake")
for package in "${packages[@]}"; do
  [ -f "$out/$package" ] || continue
  check "$package: Version is $version" test "$(dpkg-deb --field "$out/$package" Version)" = "$version"
  check "$package: Description names commit $commit" grep -qxF " Built from commit $commit." \
    <<<"$(dpkg-deb --field "$out/$package" Description)"
done
depends=$(dpkg-deb --field "$deb" Depends)
echo "kelvaro Depends: $depends"
for needed in libqt6widgets6 libqt6gui6 libqt6core6 fonts-ipafont-gothic fonts-liberation2; do
  check "kelvaro Depends names $needed" grep -qE "(^|, )$needed( |,|$)" <<<"$depends"
done
# (Qt's platform interface, which it uses, is kept within one Qt version.)
qt_version=$(dpkg-query -W -f '${Version}' libqt6core6 | sed 's/[+~-].*//')
check "kelvaro Depends names qt6-base-abi (= $qt_version)" grep -qF "qt6-base-abi (= $qt_version)" <<<"$depends"
recommends=$(dpkg-deb --field "$deb" Recommends)
echo "kelvaro Recommends: $recommends"
wanted=(qt6-wayland "kelvaro-cli (= $version)")
[ -n "$web_dir" ] && wanted+=("kelvaro-web (= $version)")
for needed in "${wanted[@]}"; do
  check "kelvaro Recommends $needed" grep -qF -- "$needed" <<<"$recommends"
done

# kelvaro-cli: the C library and nothing else (no Qt, X or fonts).
deb=$out/${packages[1]}
depends=$(dpkg-deb --field "$deb" Depends)
echo "kelvaro-cli Depends: $depends"
names=$(tr ',' '\n' <<<"$depends" | sed 's/^ *//; s/ .*//')
# (the C++ runtime is linked in: docs/building.md)
check "kelvaro-cli Depends names libc6" grep -qxF libc6 <<<"$names"
others=$(grep -vxE 'libc6' <<<"$names")
check "kelvaro-cli depends on nothing else${others:+ (does: $others)}" test -z "$others"
check "kelvaro-cli recommends nothing" test -z "$(dpkg-deb --field "$deb" Recommends)"
check "kelvaro-cli holds no desktop entry, icon or web page" \
  test -z "$(dpkg-deb -c "$deb" | grep -E 'applications/|icons/|kelvaro/web')"

# kelvaro-web: the page alone, the same on every architecture.
if [ -n "$web_dir" ]; then
  deb=$out/${packages[2]}
  check "kelvaro-web is Architecture: all" test "$(dpkg-deb --field "$deb" Architecture)" = all
  check "kelvaro-web depends on nothing" test -z "$(dpkg-deb --field "$deb" Depends)"
  check "kelvaro-web holds kelvaro.html" grep -q '/usr/share/kelvaro/web/kelvaro.html$' <<<"$(dpkg-deb -c "$deb")"
fi

finish

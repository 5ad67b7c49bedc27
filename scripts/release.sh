#!/usr/bin/env bash
# Makes the source release of a commit: kelvaro-VERSION.tar.xz, the commit's
# files under kelvaro-VERSION/ plus a file .commit that names the commit (its
# full id on the first line, the version on the second), so that a build of
# the tarball outside git still says what it was built from; and SHA256SUMS
# beside it.
#   scripts/release.sh [<commit> [<folder>]]    default HEAD, build/dist
# It first checks that the release is described where users read about it:
# the version of project() in CMakeLists.txt is the newest <release> of the
# AppStream metadata, which has its notes (a <description>), and the newest
# entry of NEWS, with the same date.
#
# The tarball is the same byte for byte whenever and wherever it is made from
# the same commit: every member dated at the commit's time, owned by 0:0 with
# no names, modes rw-r--r-- or rwxr-xr-x, in name order, compressed by one
# xz thread with fixed settings.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
commit=$(git -C "$root" rev-parse --verify "${1:-HEAD}^{commit}")
out=${2:-$root/build/dist}
die() { echo "release.sh: $*" >&2; exit 1; }
show() { git -C "$root" show "$commit:$1"; }

# The version, from project() as CMake reads it.
version=$(show CMakeLists.txt | sed -nE 's/^project\([A-Za-z]+ VERSION ([0-9][0-9.]*)[ )].*/\1/p' | head -n1)
[ -n "$version" ] || die "no project(... VERSION ...) in CMakeLists.txt at $commit"

# The newest <release> of the AppStream metadata (releases are newest first),
# with its notes.
metainfo=$(show packaging/io.github.kelvaro.kelvaro.metainfo.xml.in)
release=$(python3 -c '
import sys, xml.etree.ElementTree as ET
release = ET.fromstring(sys.stdin.read()).find("releases/release")
if release is None:
    sys.exit(1)
notes = release.find("description")
text = "".join(notes.itertext()).strip() if notes is not None else ""
print(release.get("version", ""), release.get("date", ""), "notes" if text else "no-notes")
' <<<"$metainfo") || die "the AppStream metadata has no <release>"
read -r release_version release_date release_notes <<<"$release"
[ "$release_version" = "$version" ] ||
  die "the AppStream metadata's newest release is $release_version, project() says $version"
[ "$release_notes" = notes ] ||
  die "the AppStream release $version has no notes (a <description> inside its <release>)"

# The newest entry of NEWS: a line "Kelvaro VERSION (YYYY-MM-DD)".
entry=$(show NEWS 2>/dev/null | grep -m1 -E '^Kelvaro [0-9]') || die "NEWS has no entry (a line \"Kelvaro $version ($release_date)\")"
[ "$entry" = "Kelvaro $version ($release_date)" ] ||
  die "NEWS's newest entry is \"$entry\", not \"Kelvaro $version ($release_date)\" as project() and the AppStream metadata say"

name=kelvaro-$version
epoch=$(git -C "$root" log -1 --format=%ct "$commit")
work=$(mktemp -d "${TMPDIR:-/tmp}/kelvaro-release.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir "$work/$name"
git -C "$root" archive --format=tar "$commit" | tar -x -C "$work/$name"
printf '%s\n%s\n' "$commit" "$version" >"$work/$name/.commit"
mkdir -p "$out"
tar --create --file=- --directory="$work" --format=gnu --sort=name --mtime="@$epoch" \
    --owner=0 --group=0 --numeric-owner --mode='u+rwX,go=rX' "$name" |
  xz --format=xz --check=crc64 -6 --threads=1 >"$work/$name.tar.xz"
mv "$work/$name.tar.xz" "$out/$name.tar.xz"
(cd "$out" && sha256sum "$name.tar.xz" >SHA256SUMS)

echo "Version $version, commit $commit ($(date -u -d "@$epoch" '+%Y-%m-%d %H:%M:%S') UTC)"
echo "$out/$name.tar.xz ($(stat -c %s "$out/$name.tar.xz") bytes)"
echo "$out/SHA256SUMS:"
cat "$out/SHA256SUMS"

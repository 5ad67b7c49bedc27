#!/usr/bin/env bash
# Checks scripts/release.sh on a throwaway clone of the sources' HEAD: two
# runs, the second in another folder under another time zone and umask, give
# the same tarball (the same SHA256SUMS); the tarball holds exactly the
# commit's files and .commit (the commit's id and the version), each owned by
# 0:0 and dated at the commit's time; and a release whose NEWS entry, or
# whose AppStream notes, do not match project() is refused. The clone runs the
# release.sh of the sources as they are, committed or not.
#   packaging/check-release.sh <scratch folder>
set -uo pipefail

scratch=${1:?usage: check-release.sh <scratch folder>}
source_dir=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=check-lib.sh
. "$(dirname "$0")/check-lib.sh"

rm -rf "$scratch"
mkdir -p "$scratch"
scratch=$(cd "$scratch" && pwd)
clone=$scratch/clone
git clone --quiet --no-hardlinks "$source_dir" "$clone" || { fail "clone the sources"; finish; }
commit=$(git -C "$clone" rev-parse HEAD)
use_working_script() { cp "$source_dir/scripts/release.sh" "$clone/scripts/release.sh"; }
use_working_script
version=$(sed -nE 's/^project\([A-Za-z]+ VERSION ([0-9.]+)[ )].*/\1/p' "$clone/CMakeLists.txt")
epoch=$(git -C "$clone" log -1 --format=%ct)
name=kelvaro-$version

(cd "$clone" && TZ=UTC umask 022 && bash scripts/release.sh HEAD "$scratch/a") >"$scratch/a.log" 2>&1
check "release.sh makes $name.tar.xz" test -f "$scratch/a/$name.tar.xz"
(cd /tmp && TZ=JST-9 && umask 077 && TZ=JST-9 LC_ALL=C.UTF-8 bash "$clone/scripts/release.sh" HEAD "$scratch/b/other") >"$scratch/b.log" 2>&1
check "a second run makes the same SHA256SUMS" cmp -s "$scratch/a/SHA256SUMS" "$scratch/b/other/SHA256SUMS"
check "SHA256SUMS holds the tarball's sum" sh -c "cd '$scratch/a' && sha256sum --quiet -c SHA256SUMS"

listing=$(tar -tJf "$scratch/a/$name.tar.xz" | grep -v '/$' | sed "s|^$name/||" | LC_ALL=C sort)
files=$( (git -C "$clone" ls-tree -r --name-only "$commit"; echo .commit) | LC_ALL=C sort)
check "the tarball holds the commit's files and .commit, under $name/" test "$listing" = "$files"
check ".commit names the commit and the version" \
  test "$(tar -xOJf "$scratch/a/$name.tar.xz" "$name/.commit")" = "$commit"$'\n'"$version"
odd=$(tar -tvJf "$scratch/a/$name.tar.xz" --numeric-owner --full-time --utc |
  awk -v t="$(date -u -d "@$epoch" '+%Y-%m-%d %H:%M:%S')" '$2 != "0/0" || $4" "$5 != t || ($1 !~ /^-rw-r--r--|^-rwxr-xr-x|^drwxr-xr-x/)')
[ -n "$odd" ] && echo "$odd"
check "every member is 0:0, rw-r--r-- or rwxr-xr-x, dated at the commit's time" test -z "$odd"

# A release whose descriptions disagree with project() is refused.
refused() {  # label file sed-expression: the release of a commit with the change must fail
  local label=$1 file=$2 expression=$3
  git -C "$clone" checkout --quiet "$commit"
  sed -i "$expression" "$clone/$file"
  git -C "$clone" add "$file"
  git -C "$clone" -c user.name=check -c user.email=check@localhost commit --quiet -m "$label"
  if (cd "$clone" && bash scripts/release.sh HEAD "$scratch/refused") >"$scratch/refused.log" 2>&1; then
    fail "refused: $label"
  else
    pass "refused: $label ($(tail -n1 "$scratch/refused.log"))"
  fi
  git -C "$clone" reset --quiet --hard "$commit"
  use_working_script
}
refused "NEWS's newest entry another version" NEWS "0,/^Kelvaro $version /s//Kelvaro 9.99 /"
refused "NEWS's newest entry another date" NEWS "0,/^\\(Kelvaro $version\\) ([0-9-]*)/s//\\1 (1999-01-01)/"
refused "the AppStream release without notes" packaging/io.github.kelvaro.kelvaro.metainfo.xml.in \
  '/<release version=/,/<\/release>/{/<description>/,/<\/description>/d}'
refused "the AppStream release another version" packaging/io.github.kelvaro.kelvaro.metainfo.xml.in \
  "0,/<release version=\"$version\"/s//<release version=\"9.99\"/"

rm -rf "$scratch"
finish

#!/usr/bin/env bash
# Checks that the packages, the web page and the Windows packages are
# reproducible: builds them three times from the same commit with
# scripts/package.sh and scripts/package-windows.sh, in fresh clones in
# different folders: the second later and under another time zone, locale,
# umask and HOME, by scripts/check-artefact.sh from the first's package (the
# README's check of a package one was given), the third after scripts/run.sh
# built the program there first (as a user who followed the README in order;
# run without a display, so that it builds and then ends without a window).
# Compares the three .deb, kelvaro.html, every file of the hosted folder, the
# Windows zip and the MSI byte for byte, and checks that each names the
# commit. Prints the SHA-256 of each from every build; on a difference, what
# differs (diffoscope's report when diffoscope is
# installed, else the archives' listings and the differing files).
# Slow (three whole package builds, without ccache); run it when the
# packaging or the page's build changed.
#   scripts/check-reproducible.sh [<commit>]     default HEAD, as committed
# Exit status 0 when every artefact is the same in both builds.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
commit=$(git -C "$root" rev-parse --verify "${1:-HEAD}^{commit}")
work=$(mktemp -d "${TMPDIR:-/tmp}/kelvaro-reproducible.XXXXXX")
same_all=0
cleanup() {
  if [ "$same_all" = 1 ]; then rm -rf "$work"; else echo "Both builds kept in $work"; fi
}
trap cleanup EXIT

# build <name> <folder> <umask> <how> <env...>: a clone at the commit in
# <folder>, built there with scripts/package.sh. <how>: "-"; "run.sh" to run
# scripts/run.sh's build there first; "check-artefact.sh" to leave the clone
# and the build to scripts/check-artefact.sh, given build a's package, as the
# README tells a user to check a package (<folder> must end in /kelvaro).
build() {
  local name=$1 dir=$2 mask=$3 how=$4
  shift 4
  mkdir -p "$(dirname "$dir")" "$work/home-$name"
  echo "== Build $name in $dir ($*, umask $mask$([ "$how" = - ] || echo ", by $how")), from $(date -u +%H:%M:%S) UTC"
  # No ccache and no SOURCE_DATE_EPOCH from the caller: the build takes its
  # dates from the commit as a user's would.
  local user=(env -u SOURCE_DATE_EPOCH -u CMAKE_CXX_COMPILER_LAUNCHER -u CMAKE_C_COMPILER_LAUNCHER
              CCACHE_DISABLE=1 HOME="$work/home-$name" "$@")
  if [ "$how" = check-artefact.sh ]; then
    local deb status=0
    deb=$(ls "$a"/build/app/kelvaro_*.deb | head -n 1)
    (umask "$mask" && KELVARO_CHECK_WORK=$(dirname "$dir") "${user[@]}" bash "$root/scripts/check-artefact.sh" "$deb" "$root") \
      >"$work/$name.log" 2>&1 || status=$?
    # 1: built, and different (the comparison below says how).
    if [ $status -ne 0 ] && [ $status -ne 1 ]; then
      tail -n 40 "$work/$name.log"
      echo "Build $name (check-artefact.sh) failed (log: $work/$name.log)" >&2
      exit 1
    fi
    grep -E '^(SHA-256|The same|DIFFERENT)' "$work/$name.log" || true
    # The Windows packages in the same clone, which check-artefact.sh made.
    if ! (cd "$dir" && umask "$mask" && "${user[@]}" bash scripts/package-windows.sh) >>"$work/$name.log" 2>&1; then
      tail -n 40 "$work/$name.log"
      echo "Build $name (package-windows.sh) failed (log: $work/$name.log)" >&2
      exit 1
    fi
    return
  fi
  git clone --quiet --no-checkout "$root" "$dir"
  git -C "$dir" -c advice.detachedHead=false checkout --quiet --detach "$commit"
  # run.sh builds, then opens the window; with no display the window says
  # so in one line and ends with status 1.
  if [ "$how" = run.sh ] &&
     ! (cd "$dir" && umask "$mask" && env -u DISPLAY -u WAYLAND_DISPLAY -u WAYLAND_SOCKET -u QT_QPA_PLATFORM \
          "${user[@]}" bash scripts/run.sh) >"$work/$name-run.log" 2>&1 &&
     ! grep -q "^kelvaro: no window can open" "$work/$name-run.log"; then
    tail -n 40 "$work/$name-run.log"
    echo "run.sh's build $name failed (log: $work/$name-run.log)" >&2
    exit 1
  fi
  if ! (cd "$dir" && umask "$mask" && "${user[@]}" bash -c 'bash scripts/package.sh && bash scripts/package-windows.sh') \
       >"$work/$name.log" 2>&1; then
    tail -n 40 "$work/$name.log"
    echo "Build $name failed (log: $work/$name.log)" >&2
    exit 1
  fi
}

a=$work/a/kelvaro
b=$work/b/another/folder/kelvaro
c=$work/c/kelvaro
build a "$a" 022 - TZ=UTC LC_ALL=C LANG=C LANGUAGE=
build b "$b" 002 check-artefact.sh TZ=JST-9 LC_ALL=C.UTF-8 LANG=C.UTF-8 LANGUAGE=ja
build c "$c" 022 run.sh TZ=UTC LC_ALL=C.UTF-8 LANG=C.UTF-8 LANGUAGE=

# The artefacts, as paths relative to each build's folder.
artefacts() {
  (cd "$1" && { ls build/app/kelvaro*.deb; echo build/web/kelvaro.html; find build/web/site -type f
                ls build/windows/package/*.zip build/windows/package/*.msi; } | LC_ALL=C sort)
}
list_a=$(artefacts "$a")
list_b=$(artefacts "$b")
list_c=$(artefacts "$c")
for other in b c; do
  list=list_$other
  if [ "$list_a" != "${!list}" ]; then
    echo "Builds a and $other made different files:"
    diff <(echo "$list_a") <(echo "${!list}") || true
  fi
done

echo
echo "Commit $commit"
printf '%-36s %-16s %-16s %-16s %s\n' artefact "SHA-256, a" "b" "c (run.sh first)" ""
same_all=1
differing=()
while IFS= read -r file; do
  sums=()
  for dir in "$a" "$b" "$c"; do
    sum=$(sha256sum <"$dir/$file" 2>/dev/null | cut -d' ' -f1) || sum=missing
    sums+=("$sum")
  done
  verdict=same
  if [ "${sums[0]}" != "${sums[1]}" ] || [ "${sums[0]}" != "${sums[2]}" ]; then
    verdict=DIFFERENT
    same_all=0
    differing+=("$file")
  fi
  printf '%-36s %-16s %-16s %-16s %s\n' "${file#build/}" "${sums[0]:0:16}" "${sums[1]:0:16}" "${sums[2]:0:16}" "$verdict"
done < <(printf '%s\n%s\n%s\n' "$list_a" "$list_b" "$list_c" | LC_ALL=C sort -u)
echo "(the first 16 hex digits of each SHA-256; the whole one of build a's:)"
(cd "$a" && sha256sum $list_a)

# Each names the commit it was built from, where scripts/check-artefact.sh looks.
deb_a=$(ls "$a"/build/app/kelvaro_*.deb | head -n 1)
named_deb=$(dpkg-deb --field "$deb_a" Description | sed -n 's/^ Built from commit \([0-9a-f]*\)\.$/\1/p')
named_page=$(grep -o '<meta name="kelvaro-commit" content="[0-9a-f]*">' "$a/build/web/kelvaro.html" | sed 's/.*content="\([0-9a-f]*\)".*/\1/')
named_cli=$("$a/build/app/cli/kelvaro-cli" --version | sed -n 's/^built from commit //p')
zip_a=$(ls "$a"/build/windows/package/*.zip | head -n 1)
named_zip=$(python3 -c 'import sys, zipfile; print(zipfile.ZipFile(sys.argv[1]).comment.decode())' "$zip_a" |
  sed -n 's/.*, built from commit \([0-9a-f]*\)$/\1/p')
for named in "package:$named_deb" "page:$named_page" "kelvaro-cli --version:$named_cli" "Windows zip:$named_zip"; do
  if [ "${named#*:}" = "$commit" ]; then
    echo "The ${named%%:*} names commit $commit."
  else
    echo "The ${named%%:*} names commit '${named#*:}', not $commit."
    same_all=0
  fi
done

for file in "${differing[@]}"; do
  for other in b c; do
    [ "$other" = b ] && o=$b || o=$c
    [ -f "$a/$file" ] && [ -f "$o/$file" ] || continue
    cmp -s "$a/$file" "$o/$file" && continue
    echo
    echo "== $file differs between builds a and $other"
    if command -v diffoscope >/dev/null; then
      diffoscope --no-progress --text - --max-text-report-size 40000 "$a/$file" "$o/$file" || true
    elif [[ $file == *.deb ]]; then
      echo "-- ar members (diffoscope is not installed: apt install diffoscope-minimal for more)"
      diff <(ar tv "$a/$file") <(ar tv "$o/$file") || true
      echo "-- the files' modes, owners, times and sizes (dpkg-deb -c)"
      diff <(dpkg-deb -c "$a/$file") <(dpkg-deb -c "$o/$file") || true
      rm -rf "$work/deb-a" "$work/deb-$other"
      dpkg-deb -R "$a/$file" "$work/deb-a"
      dpkg-deb -R "$o/$file" "$work/deb-$other"
      echo "-- files whose contents differ"
      diff -rq "$work/deb-a" "$work/deb-$other" || true
    else
      cmp "$a/$file" "$o/$file" || true
    fi
  done
done

echo
if [ "$same_all" = 1 ]; then
  echo "Reproducible: every artefact is the same in the three builds, and names its commit."
else
  echo "NOT reproducible: ${#differing[@]} artefact(s) differ, or one does not name its commit."
  exit 1
fi

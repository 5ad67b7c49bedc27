#!/usr/bin/env bash
# Checks that the package, the web page and the Windows packages are
# reproducible: builds them twice from the same commit with scripts/package.sh
# and scripts/package-windows.sh, in two fresh clones in
# different folders, the second later and under another time zone, locale,
# umask and HOME, and compares the .deb, kelvaro.html, every file of the
# hosted folder, the Windows zip and the MSI byte for byte. Prints the
# SHA-256 of each from both builds; on a difference, what differs (diffoscope's report when diffoscope is
# installed, else the archives' listings and the differing files).
# Slow (two whole package builds, without ccache); run it when the packaging
# or the page's build changed.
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

# build <name> <folder> <umask> <env...>: a clone at the commit, built there.
build() {
  local name=$1 dir=$2 mask=$3
  shift 3
  mkdir -p "$(dirname "$dir")" "$work/home-$name"
  git clone --quiet --no-checkout "$root" "$dir"
  git -C "$dir" -c advice.detachedHead=false checkout --quiet --detach "$commit"
  echo "== Build $name in $dir ($*, umask $mask), from $(date -u +%H:%M:%S) UTC"
  # No ccache and no SOURCE_DATE_EPOCH from the caller: the build takes its
  # dates from the commit as a user's would.
  if ! (cd "$dir" && umask "$mask" &&
        env -u SOURCE_DATE_EPOCH -u CMAKE_CXX_COMPILER_LAUNCHER -u CMAKE_C_COMPILER_LAUNCHER \
          CCACHE_DISABLE=1 HOME="$work/home-$name" "$@" \
          bash -c 'bash scripts/package.sh && bash scripts/package-windows.sh') >"$work/$name.log" 2>&1; then
    tail -n 40 "$work/$name.log"
    echo "Build $name failed (log: $work/$name.log)" >&2
    exit 1
  fi
}

a=$work/a/kelvaro
b=$work/b/another/folder/kelvaro-src
build a "$a" 022 TZ=UTC LC_ALL=C LANG=C LANGUAGE=
build b "$b" 002 TZ=JST-9 LC_ALL=C.UTF-8 LANG=C.UTF-8 LANGUAGE=ja

# The artefacts, as paths relative to each build's folder.
artefacts() {
  (cd "$1" && { ls build/app/kelvaro_*.deb; echo build/web/kelvaro.html; find build/web/site -type f
                ls build/windows/package/*.zip build/windows/package/*.msi; } | LC_ALL=C sort)
}
list_a=$(artefacts "$a")
list_b=$(artefacts "$b")
if [ "$list_a" != "$list_b" ]; then
  echo "The two builds made different files:"
  diff <(echo "$list_a") <(echo "$list_b") || true
fi

echo
echo "Commit $commit"
printf '%-36s %-64s %-64s %s\n' artefact "SHA-256, build a" "SHA-256, build b" ""
same_all=1
differing=()
while IFS= read -r file; do
  sum_a=$(sha256sum <"$a/$file" 2>/dev/null | cut -d' ' -f1) || sum_a=missing
  sum_b=$(sha256sum <"$b/$file" 2>/dev/null | cut -d' ' -f1) || sum_b=missing
  verdict=same
  if [ "$sum_a" != "$sum_b" ]; then
    verdict=DIFFERENT
    same_all=0
    differing+=("$file")
  fi
  printf '%-36s %-64s %-64s %s\n' "${file#build/}" "$sum_a" "$sum_b" "$verdict"
done < <(printf '%s\n%s\n' "$list_a" "$list_b" | LC_ALL=C sort -u)

for file in "${differing[@]}"; do
  [ -f "$a/$file" ] && [ -f "$b/$file" ] || continue
  echo
  echo "== $file differs"
  if command -v diffoscope >/dev/null; then
    diffoscope --no-progress --text - --max-text-report-size 40000 "$a/$file" "$b/$file" || true
  elif [[ $file == *.deb ]]; then
    echo "-- ar members (diffoscope is not installed: apt install diffoscope-minimal for more)"
    diff <(ar tv "$a/$file") <(ar tv "$b/$file") || true
    echo "-- the files' modes, owners, times and sizes (dpkg-deb -c)"
    diff <(dpkg-deb -c "$a/$file") <(dpkg-deb -c "$b/$file") || true
    dpkg-deb -R "$a/$file" "$work/deb-a"
    dpkg-deb -R "$b/$file" "$work/deb-b"
    echo "-- files whose contents differ"
    diff -rq "$work/deb-a" "$work/deb-b" || true
  else
    cmp "$a/$file" "$b/$file" || true
  fi
done

echo
if [ "$same_all" = 1 ]; then
  echo "Reproducible: every artefact is the same in both builds."
else
  echo "NOT reproducible: ${#differing[@]} artefact(s) differ."
  exit 1
fi

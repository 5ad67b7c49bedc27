#!/usr/bin/env bash
# Checks that a Kelvaro package or web page you were given is what its
# sources make: finds the commit it names, clones the repository, checks that
# commit out, builds it as scripts/package.sh does, and compares the two
# files' SHA-256.
#   scripts/check-artefact.sh <file> [<repository>]
# <file>: one of the packages, kelvaro*.deb (the commit is in its description), the page
# kelvaro.html or a hosted copy's index.html (in its kelvaro-commit meta
# element). <repository>: what to clone, default the one this script is in.
# A page needs only the page's build (scripts/build-web.sh), a package the
# whole of scripts/package.sh. Exit status 0 when the sums are equal, 1 when
# they differ, 2 when the file names no commit or the build failed.
# KELVARO_CHECK_WORK: the folder to build in (default a new temporary one,
# removed when the sums are equal).
set -euo pipefail

file=${1:?usage: check-artefact.sh <file> [<repository>]}
repository=${2:-$(cd "$(dirname "$0")/.." && pwd)}
file=$(cd "$(dirname "$file")" && pwd)/$(basename "$file")

# What the file is, the commit it names, and the build's file to compare.
case $file in
  *.deb)
    commit=$(dpkg-deb --field "$file" Description | sed -n 's/^ Built from commit \([0-9a-f]*\)\.$/\1/p')
    rebuilt=build/app/$(basename "$file")
    step=scripts/package.sh
    ;;
  *.html)
    commit=$(grep -o '<meta name="kelvaro-commit" content="[0-9a-f]*">' "$file" | head -n 1 | sed 's/.*content="\([0-9a-f]*\)".*/\1/') || true
    # The hosted page links its manifest; the page from disk has none.
    if grep -q '<link rel="manifest"' "$file"; then rebuilt=build/web/site/index.html; else rebuilt=build/web/kelvaro.html; fi
    step=scripts/build-web.sh
    ;;
  *)
    echo "check-artefact.sh: $file is neither a .deb nor an .html page" >&2
    exit 2
    ;;
esac
if [ -z "${commit:-}" ]; then
  echo "check-artefact.sh: $file names no commit (a build before commits were named, or not Kelvaro's)" >&2
  exit 2
fi
echo "$(basename "$file") says it was built from commit $commit"

work=${KELVARO_CHECK_WORK:-$(mktemp -d "${TMPDIR:-/tmp}/kelvaro-check.XXXXXX")}
same=0
cleanup() {
  if [ "$same" = 1 ] && [ -z "${KELVARO_CHECK_WORK:-}" ]; then rm -rf "$work"; else echo "The build is kept in $work"; fi
}
trap cleanup EXIT
echo "Cloning $repository into $work/kelvaro"
git clone --quiet --no-checkout "$repository" "$work/kelvaro"
git -C "$work/kelvaro" -c advice.detachedHead=false checkout --quiet --detach "$commit"

echo "Building it with $step (log: $work/build.log)"
# As a user's build: no compiler cache, the dates from the commit.
if ! (cd "$work/kelvaro" &&
      env -u SOURCE_DATE_EPOCH -u CMAKE_CXX_COMPILER_LAUNCHER -u CMAKE_C_COMPILER_LAUNCHER CCACHE_DISABLE=1 \
        bash "$step") >"$work/build.log" 2>&1; then
  tail -n 40 "$work/build.log"
  echo "check-artefact.sh: the build failed" >&2
  exit 2
fi

given=$(sha256sum <"$file" | cut -d' ' -f1)
made=$(sha256sum <"$work/kelvaro/$rebuilt" 2>/dev/null | cut -d' ' -f1) || made=missing
echo "SHA-256 of $file: $given"
echo "SHA-256 of $rebuilt, built from $commit: $made"
if [ "$given" = "$made" ]; then
  same=1
  echo "The same: $(basename "$file") is what commit $commit makes."
else
  echo "DIFFERENT: $(basename "$file") is not what commit $commit makes." >&2
  exit 1
fi

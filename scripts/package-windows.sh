#!/usr/bin/env bash
# Makes the Windows packages in build/windows/package/: a zip to unpack and
# run, and an MSI (wixl) that installs for the user without administrator
# rights, with Start-menu entries and an entry in the list of installed
# programs, removed whole by its uninstall. Both hold kelvaro.exe (the
# window) and kelvaro-cli.exe, built here with the `windows` preset, the web
# page when built (build/web/kelvaro.html), the README and the licence.
#
# The same commit gives the same bytes: the files' dates are
# SOURCE_DATE_EPOCH (the commit's time unless set), wixl runs under faketime
# at that time, and msibuild then writes the summary with a package code
# derived from a hash of what the MSI holds, not drawn at random.
#   scripts/package-windows.sh [--out DIR] [--no-build [--build-dir DIR]]
#     prints the packages' paths and SHA-256; --no-build takes the
#     kelvaro.exe and kelvaro-cli.exe built already in DIR (default
#     build/windows; the MSI's test does, from CTest)
set -euo pipefail
cd "$(dirname "$0")/.."
out=build/windows/package
build=1
build_dir=build/windows
while [ $# -gt 0 ]; do
  case $1 in
    --out) out=$2; shift 2 ;;
    --no-build) build=0; shift ;;
    --build-dir) build_dir=$2; shift 2 ;;
    *) echo "usage: $0 [--out DIR] [--no-build [--build-dir DIR]]" >&2; exit 2 ;;
  esac
done
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  SOURCE_DATE_EPOCH=$(git log -1 --format=%ct 2>/dev/null) || {
    echo "package-windows.sh: not a git checkout; set SOURCE_DATE_EPOCH to the sources' date" >&2
    exit 1
  }
fi
export SOURCE_DATE_EPOCH

version=$(sed -n 's/^project(Kelvaro VERSION \([^ ]*\).*/\1/p' CMakeLists.txt)
# The commit, named in the zip's comment and in the MSI's entry in the list
# of installed programs, as the Debian packages name it (cmake/Commit.cmake).
commit=$(cmake -DKELVARO_SOURCE_DIR="$PWD" -P cmake/Commit.cmake)
if [ "$build" = 1 ]; then
  # Nothing is installed here (scripts/deps.sh windows brings the tools).
  source scripts/need.sh
  need windows x86_64-w64-mingw32-g++-posix wixl msibuild faketime
  cmake --preset windows >/dev/null
  cmake --build --preset windows --target kelvaro kelvaro-cli
fi

stage=$out/Kelvaro-$version
rm -rf "$out"
mkdir -p "$stage"
# Both programs or no package: a Windows package without its window is not
# one to hand a user.
for exe in windows/kelvaro.exe cli/kelvaro-cli.exe; do
  [ -f "$build_dir/$exe" ] || { echo "package-windows.sh: $build_dir/$exe is not built" >&2; exit 1; }
  x86_64-w64-mingw32-strip -o "$stage/${exe#*/}" "$build_dir/$exe"
done
if [ -f build/web/kelvaro.html ]; then
  cp build/web/kelvaro.html "$stage/"
else
  echo "package-windows.sh: note: no web page built (scripts/build-web.sh); the packages hold none" >&2
fi
# Text files with Windows' line ends and names it opens.
sed 's/$/\r/' README.md >"$stage/README.txt"
sed 's/$/\r/' LICENSE >"$stage/LICENSE.txt"
python3 packaging/windows/make_ico.py "$out/kelvaro.ico" 16=resources/kelvaro-16.png 32=resources/kelvaro-32.png \
  48=resources/kelvaro-48.png 256=resources/kelvaro-256.png
find "$stage" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +

# The zip: sorted, the commit's date, no owner or permission of this machine.
zip=$out/Kelvaro-$version-windows-x64.zip
python3 - "$out" "Kelvaro-$version" "$zip" "$commit" <<'PY'
import os, sys, time, zipfile
out, top, path, commit = sys.argv[1:5]
date = time.gmtime(int(os.environ["SOURCE_DATE_EPOCH"]))[:6]
with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED, compresslevel=9) as z:
    z.comment = f"Kelvaro {top.split('-', 1)[1]}, built from commit {commit}".encode()
    for name in sorted(os.listdir(os.path.join(out, top))):
        info = zipfile.ZipInfo(f"{top}/{name}", date)
        info.compress_type = zipfile.ZIP_DEFLATED
        info.create_system = 0  # MS-DOS: no Unix permissions
        with open(os.path.join(out, top, name), "rb") as f:
            z.writestr(info, f.read())
PY

# The MSI, described with paths relative to its folder (the same in any
# checkout), built there.
files=()
for f in kelvaro.exe kelvaro-cli.exe kelvaro.html README.txt LICENSE.txt; do
  [ -f "$stage/$f" ] && files+=("Kelvaro-$version/$f")
done
msi=$out/Kelvaro-$version-windows-x64.msi
when=$(date -u -d "@$SOURCE_DATE_EPOCH" '+%Y-%m-%d %H:%M:%S')
(
  cd "$out"
  KELVARO_COMMIT=$commit python3 "$OLDPWD/packaging/windows/make_wxs.py" kelvaro.wxs "$version" kelvaro.ico "${files[@]}"
  TZ=UTC faketime -f "$when" wixl -a x64 -o "${msi##*/}" kelvaro.wxs 2> >(grep -v 'GLib-GObject-WARNING\|^$' >&2)
  # The package code from what the MSI holds: its description and files.
  code=$(cat kelvaro.wxs "${files[@]}" kelvaro.ico | sha256sum |
    sed -E 's/^(.{8})(.{4})(.{4})(.{4})(.{12}).*/{\1-\2-\3-\4-\5}/' | tr a-f A-F)
  TZ=UTC faketime -f "$when" msibuild "${msi##*/}" -s "Kelvaro $version" Kelvaro "x64;1033" "$code"
)

echo "$zip $(sha256sum <"$zip" | cut -d' ' -f1)"
echo "$msi $(sha256sum <"$msi" | cut -d' ' -f1)"

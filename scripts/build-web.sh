#!/usr/bin/env bash
# Builds the web page: build/web/kelvaro.html, one self-contained file that
# works when opened from disk, and build/web/site/, the same page for hosting
# as an installable offline web app. The engine is the project's own C++
# compiled to WebAssembly with Debian's emscripten; its code page 932 table is
# generated here from the C library's CP932 by a native program.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh web

out=build/web
mkdir -p "$out"
# A step's output is shown only when it fails.
quiet() {
  local log
  log=$("$@" 2>&1) || { printf '%s\n' "$log" >&2; return 1; }
}

# The table generator, native, without the window or the tests.
quiet cmake -S . -B "$out/native" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKELVARO_BUILD_WINDOW=OFF \
  -DKELVARO_BUILD_TESTS=OFF -DKELVARO_BUILD_BENCH=OFF
quiet cmake --build "$out/native" --target kelvaro_make_cp932_table kelvaro_field_table
"$out/native/codepage/kelvaro_make_cp932_table" "$out/cp932_table.cpp.new"
# The C library's own table, for the check that the module's equals it.
"$out/native/codepage/kelvaro_make_cp932_table" --list "$out/cp932_list.txt"
# Rewritten only when it changed, so that the module is not rebuilt for nothing.
if cmp -s "$out/cp932_table.cpp.new" "$out/cp932_table.cpp"; then
  rm "$out/cp932_table.cpp.new"
else
  mv "$out/cp932_table.cpp.new" "$out/cp932_table.cpp"
fi

# Debian's emscripten finds its node modules only through NODE_PATH. No
# hardening flags here: they are not for this target (-fcf-protection stops
# the compile), and this is a project of its own.
export NODE_PATH=/usr/share/nodejs
quiet emcmake cmake -S web -B "$out/wasm" -G Ninja -DCMAKE_BUILD_TYPE=MinSizeRel \
  -DKELVARO_CP932_TABLE_SOURCE="$PWD/$out/cp932_table.cpp"
quiet cmake --build "$out/wasm"

# The page names the commit it is built from, as the program does (cmake/Commit.cmake).
commit=$(cmake -DKELVARO_SOURCE_DIR="$PWD" -P cmake/Commit.cmake)
python3 web/assemble.py --wasm "$out/wasm/kelvaro.wasm" --fields "$out/native/fields.json" --page web/page --icons resources --out "$out" --commit "$commit"
echo "$out/kelvaro.html ($(stat -c %s "$out/kelvaro.html") bytes, $(gzip -9c "$out/kelvaro.html" | wc -c) gzipped)"
echo "$out/site/ (for hosting)"

#!/usr/bin/env bash
# Builds the web page: build/web/kelvaro.html, one self-contained file that
# works when opened from disk, and build/web/site/, the same page for hosting
# as an installable offline web app. The engine is the project's own C++
# compiled to WebAssembly with Debian's emscripten; its code page 932 table is
# generated here from the C library's CP932 by a native program. Installs
# nothing: a missing tool stops it with one line saying so.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/need.sh
need web cmake ninja g++ emcmake python3

# A step's output is shown only when it fails.
quiet() {
  local log
  log=$("$@" 2>&1) || { printf '%s\n' "$log" >&2; return 1; }
}

# The main build's own page targets (cmake/WebPage.cmake), in a build of
# their own without the window, the tests or the benchmarks, writing the page
# to build/web. The host's C and C++ flags stay out of the WebAssembly build.
out=$PWD/build/web
quiet cmake -S . -B "$out/native" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKELVARO_BUILD_WINDOW=OFF \
  -DKELVARO_BUILD_TESTS=OFF -DKELVARO_BUILD_BENCH=OFF -DKELVARO_BUILD_WEB=ON -DKELVARO_WEB_OUTPUT_DIR="$out"
quiet cmake --build "$out/native" --target kelvaro_page

echo "build/web/kelvaro.html ($(stat -c %s "$out/kelvaro.html") bytes, $(gzip -9c "$out/kelvaro.html" | wc -c) gzipped)"
echo "build/web/site/ (for hosting)"

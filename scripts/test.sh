#!/usr/bin/env bash
# Builds and runs every test: a bounded fuzzing run of the engine (clang,
# libFuzzer), the whole suite under AddressSanitizer, UndefinedBehaviorSanitizer
# and LeakSanitizer, the whole suite in the Debug build with warnings as
# errors, and in the Release build, where the package is also made and checked
# (lintian, software-centre data, hardening of every program). The web page is
# built first (with emscripten) and tested in that Release build too, in
# chromium and firefox-esr, and goes into the package. The window tests start
# their own Xvfb and window manager and stop them.
#   KELVARO_FUZZ_SECONDS (default 60): how long each fuzzer runs.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh

# Every stage runs, so that one failure does not hide another; the command
# fails if any stage did.
failed=()
stage() {
  local name=$1
  shift
  echo "== $name"
  "$@" || failed+=("$name")
}
suite() {
  local preset=$1
  shift
  cmake --preset "$preset" "$@" >/dev/null && cmake --build --preset "$preset" && ctest --preset "$preset"
}

stage "Fuzzing the engine" bash scripts/fuzz.sh
stage "Every test with the sanitizers" suite asan
stage "Every test in the Debug build" suite debug
# Without a page (its build failed, and says so) the Release build still runs
# every other test.
web_dir=
echo "== Building the web page"
if bash scripts/build-web.sh; then
  web_dir=$PWD/build/web
else
  failed+=("Building the web page")
fi
stage "Every test in the Release build users get, with its package, hardening and web page checks" \
  suite release -DKELVARO_WEB_DIR="$web_dir"

if [ ${#failed[@]} -ne 0 ]; then
  printf 'FAILED: %s\n' "${failed[@]}" >&2
  exit 1
fi
echo "== Every stage passed"

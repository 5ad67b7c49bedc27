#!/usr/bin/env bash
# Builds and runs every test, each where it finds the most (the tests carry
# CTest labels, listed in tests/CMakeLists.txt):
#  - the C++ sources checked against the one style in .clang-format;
#  - a bounded fuzzing run (clang, libFuzzer) of the engine, the code page
#    conversion, the field rules and kelvaro-cli's input;
#  - with AddressSanitizer, UndefinedBehaviorSanitizer and LeakSanitizer (a
#    Debug build with warnings as errors): every test but the package's, the
#    hardening's, the page's and kelvaro-cli's memory scan (memory-scan, which
#    finds most in the optimised build); the window's X tests (window-x) only
#    here, where they also find memory faults in the window;
#  - the engine and code page tests built with char unsigned, as on arm64;
#  - the Release build users get: every test but window-x, with the package
#    (lintian, software-centre data), the hardening of every program, and the
#    web page, built first with emscripten, in node.js, chromium and firefox-esr;
#  - a cross build for arm64 whose engine, code page and kelvaro-cli checks
#    run under qemu-user;
#  - the Windows programs (mingw-w64), their tests under Wine: the engine,
#    code page and golden tests, kelvaro-cli.exe piped and at a console, the
#    MSI installed, run and removed.
# The window tests start their own Xvfb and window manager and stop them.
#   KELVARO_FUZZ_SECONDS (default 30): how long each fuzzer runs (two at a time).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh

# Every stage runs, so that one failure does not hide another; the command
# fails if any stage did. Each says how long it took.
failed=()
stage() {
  local name=$1 start=$SECONDS
  shift
  echo "== $name"
  "$@" || failed+=("$name")
  echo "== $name: $((SECONDS - start)) s"
}
# suite PRESET [CONFIGURE OPTIONS...] [-- CTEST OPTIONS...]
suite() {
  local preset=$1
  shift
  local configure=() tests=()
  while [ $# -gt 0 ] && [ "$1" != -- ]; do configure+=("$1"); shift; done
  [ $# -eq 0 ] || { shift; tests=("$@"); }
  cmake --preset "$preset" "${configure[@]}" >/dev/null && cmake --build --preset "$preset" &&
    ctest --preset "$preset" "${tests[@]}"
}

stage "The C++ sources in the project's one style (.clang-format)" bash scripts/check-format.sh
stage "Fuzzing the engine, the code page conversion, the field rules and kelvaro-cli's input" bash scripts/fuzz.sh
stage "Every test but the package's, the hardening's, the page's and the memory scan with the sanitizers, the window's X tests only here" \
  suite asan -- -LE '^(package|hardening|web|memory-scan)$'
stage "The engine and code page tests with char unsigned" suite unsigned-char
# Without a page (its build failed, and says so) the Release build still runs
# every other test.
web_dir=
start=$SECONDS
echo "== Building the web page"
if bash scripts/build-web.sh; then
  web_dir=$PWD/build/web
else
  failed+=("Building the web page")
fi
echo "== Building the web page: $((SECONDS - start)) s"
stage "Every test but the window's X tests in the Release build users get, with its package, hardening and web page checks" \
  suite release -DKELVARO_WEB_DIR="$web_dir" -- -LE '^window-x$'
stage "The default build for arm64, its engine and kelvaro-cli run under qemu-user" bash scripts/cross-arm64.sh
stage "Windows programs under Wine" suite windows

if [ ${#failed[@]} -ne 0 ]; then
  printf 'FAILED: %s\n' "${failed[@]}" >&2
  exit 1
fi
echo "== Every stage passed"

#!/usr/bin/env bash
# Builds and runs every test, each where it finds the most (the tests carry
# CTest labels, listed in tests/CMakeLists.txt):
#  - the C++ sources checked against the one style in .clang-format;
#  - the page's script, its loader and worker, and the web tests through ESLint;
#  - a bounded fuzzing run (clang, libFuzzer) of the engine, the code page
#    conversion, the field rules and kelvaro-cli's input;
#  - with AddressSanitizer, UndefinedBehaviorSanitizer and LeakSanitizer (a
#    Debug build with warnings as errors): every test but the package's, the
#    hardening's, the page's and kelvaro-cli's memory scan (memory-scan, which
#    finds most in the optimised build); the window's X tests (window-x) only
#    here, where they also find memory faults in the window, but for the
#    window's memory scan, which runs in both;
#  - the Release build users get: every test but window-x, with the package
#    (lintian, software-centre data; KELVARO_PACKAGE_TESTS), the hardening of
#    every program, the memory scans (memory-scan, the window's too), and the
#    web page, built in it with emscripten, in node.js, chromium and firefox-esr;
#  - a cross build for arm64 whose engine, code page and kelvaro-cli checks
#    run under qemu-user, with char unsigned as it is there;
#  - the Windows programs (mingw-w64), their tests under Wine: the engine,
#    code page and golden tests, kelvaro-cli.exe piped and at a console, the
#    MSI installed, run and removed.
# Any test skipped fails the command (a test that cannot run says why).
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
# suite PRESET [CONFIGURE OPTIONS...] [-- CTEST OPTIONS...]...
# Configures, builds and runs ctest once for each "--" group (the labels it
# picks). Any test skipped fails the suite (tests/check-no-skips.py prints
# each with its reason): here every tool is installed, so every test must run.
suite() {
  local preset=$1 configure=() tests=() status=0 run=0
  shift
  while [ $# -gt 0 ] && [ "$1" != -- ]; do configure+=("$1"); shift; done
  cmake --preset "$preset" "${configure[@]}" >/dev/null && cmake --build --preset "$preset" || return 1
  while [ $# -gt 0 ]; do
    shift
    tests=()
    while [ $# -gt 0 ] && [ "$1" != -- ]; do tests+=("$1"); shift; done
    run=$((run + 1))
    local report="$PWD/build/$preset/Testing/test-command-$run.xml"
    ctest --preset "$preset" --output-junit "$report" "${tests[@]}" || status=1
    python3 tests/check-no-skips.py "$report" || status=1
  done
  # A suite that runs no test would pass in silence.
  [ "$run" -gt 0 ] || { echo "suite $preset: no ctest run was asked for" >&2; return 1; }
  return $status
}

# Both checks run, so that one's findings do not hide the other's.
style() {
  local status=0
  bash scripts/check-format.sh || status=1
  bash scripts/check-js.sh || status=1
  return $status
}
stage "The sources in the project's style: C++ (.clang-format) and JavaScript (ESLint)" style
stage "Fuzzing the engine, the code page conversion, the field rules and kelvaro-cli's input" bash scripts/fuzz.sh
# The stages pick their tests by label (each test's labels: tests/CMakeLists.txt);
# two labels given are both required.
stage "Every test but the package's, the hardening's, the page's and kelvaro-cli's memory scan with the sanitizers, the window's X tests only here" \
  suite asan -- -LE '^(package|hardening|web|memory-scan)$' -- -L '^window-x$' -L '^memory-scan$'
stage "Every test but the window's X tests in the Release build users get (the web page built in it), with its package, hardening, web page checks and memory scans" \
  suite release -DKELVARO_PACKAGE_TESTS=ON -DKELVARO_BUILD_WINDOW_X_TESTS=OFF -- -LE '^window-x$' -- -L '^window-x$' -L '^memory-scan$'
stage "The default build for arm64, its engine and kelvaro-cli run under qemu-user" bash scripts/cross-arm64.sh
# The programs that share the build's Wine prefix first, then the window's
# tests, each in a prefix and X server of its own: after the window's tests,
# runs in the build's prefix were seen to wait seconds each on Wine's server.
stage "Windows programs under Wine" suite windows -- -E "^windows_window" -- -R "^windows_window"

if [ ${#failed[@]} -ne 0 ]; then
  printf 'FAILED: %s\n' "${failed[@]}" >&2
  exit 1
fi
echo "== Every stage passed"

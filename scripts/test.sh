#!/usr/bin/env bash
# Builds and runs every test: a bounded fuzzing run of the engine (clang,
# libFuzzer), the whole suite under AddressSanitizer, UndefinedBehaviorSanitizer
# and LeakSanitizer, the whole suite in the Debug build with warnings as
# errors, and in the Release build, where the package is also made and checked
# (lintian, software-centre data, hardening of every program), and a cross
# build for arm64 whose tests run under qemu-user. The window tests start
# their own Xvfb and window manager and stop them.
#   KELVARO_FUZZ_SECONDS (default 30): how long each fuzzer runs (two at a time).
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
  cmake --preset "$1" >/dev/null && cmake --build --preset "$1" && ctest --preset "$1"
}

stage "Fuzzing the engine, the code page conversion and the field rules" bash scripts/fuzz.sh
stage "Every test with the sanitizers" suite asan
stage "Every test in the Debug build" suite debug
stage "Every test in the Release build users get, with its package and hardening checks" suite release
stage "The default build for arm64, its engine and kelvaro-cli run under qemu-user" bash scripts/cross-arm64.sh

if [ ${#failed[@]} -ne 0 ]; then
  printf 'FAILED: %s\n' "${failed[@]}" >&2
  exit 1
fi
echo "== Every stage passed"

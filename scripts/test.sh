#!/usr/bin/env bash
# Builds and runs every test: a bounded fuzzing run of the engine (clang,
# libFuzzer), the whole suite under AddressSanitizer, UndefinedBehaviorSanitizer
# and LeakSanitizer, and the whole suite in the Debug build with warnings as
# errors. The window tests start their own Xvfb and window manager and stop them.
#   KELVARO_FUZZ_SECONDS (default 60): how long each fuzzer runs.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh

echo "== Fuzzing the engine"
bash scripts/fuzz.sh

echo "== Every test with the sanitizers"
cmake --preset asan >/dev/null
cmake --build --preset asan
ctest --preset asan

echo "== Every test in the Debug build"
cmake --preset debug >/dev/null
cmake --build --preset debug
ctest --preset debug

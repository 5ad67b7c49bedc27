#!/usr/bin/env bash
# Builds the program alone (Release, no tests or benchmarks) and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh run
cmake --preset app >/dev/null
cmake --build --preset app --target kelvaro
exec ./build/app/window/kelvaro

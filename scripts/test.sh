#!/usr/bin/env bash
# Builds everything (Debug, warnings as errors) and runs every test. The window
# tests start their own Xvfb and window manager and stop them again.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake --preset debug >/dev/null
cmake --build --preset debug
ctest --preset debug

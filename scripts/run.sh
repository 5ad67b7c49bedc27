#!/usr/bin/env bash
# Builds Kelvaro (Release) and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake --preset release >/dev/null
cmake --build --preset release
if [ -x build/release/window/kelvaro ]; then
  exec ./build/release/window/kelvaro
fi
echo "Built the password engine; the window is not part of the build yet."

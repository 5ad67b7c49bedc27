#!/usr/bin/env bash
# Builds the program alone (Release, no tests or benchmarks) and the terminal
# command kelvaro-cli, then opens the window. The window needs a graphical
# session (X11 or Wayland); without one the program says so and ends with 1.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh run
cmake --preset app >/dev/null
cmake --build --preset app --target kelvaro kelvaro-cli
echo "kelvaro-cli is built: $PWD/build/app/cli/kelvaro-cli" >&2
exec ./build/app/window/kelvaro

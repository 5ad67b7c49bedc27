#!/usr/bin/env bash
# Checks the web page's script (web/page/js/, one ES module per concern), its
# loader (web/engine.js), its service worker (web/sw.js) and the web tests
# (tests/web/*.mjs) with ESLint, as tests/web/eslint.config.mjs sets it up:
# its recommended rules, every name declared or imported, none unused.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/need.sh
need test node
eslint=tests/web/node_modules/eslint/bin/eslint.js
[ -f "$eslint" ] || { echo "eslint is missing (tests/web/node_modules): bash scripts/deps.sh test installs it" >&2; exit 1; }
node "$eslint" --config tests/web/eslint.config.mjs --max-warnings 0 web/page/js web/engine.js web/sw.js 'tests/web/*.mjs'
echo "The page's script, loader, service worker and web tests pass ESLint"

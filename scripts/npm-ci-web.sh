#!/usr/bin/env bash
# Installs the web tests' npm packages (puppeteer-core, which drives the
# browsers) from the committed lock file tests/web/package-lock.json, without
# a browser download, when the installed copy is missing or older than the
# lock file. Only scripts/deps.sh calls it: building and testing never
# install or download anything.
set -euo pipefail
web_tests="$(cd "$(dirname "$0")/.." && pwd)/tests/web"
[ ! "$web_tests/node_modules/.package-lock.json" -nt "$web_tests/package-lock.json" ] || exit 0
echo "Installing the web tests' npm packages (tests/web/package-lock.json)"
cd "$web_tests"
PUPPETEER_SKIP_DOWNLOAD=1 exec npm ci --no-audit --no-fund --loglevel=error

#!/usr/bin/env bash
# The web page's figures, from one run (a benchmark, not a test):
#  - its size, raw and gzipped (target: at most 40 KB gzipped);
#  - the time from navigation to the first password the page makes, opened
#    from disk in headless chromium, against the same for a trivial page with
#    no engine in the same run (target: at most 1.3 times), and for the page's
#    own markup and style with the trivial page's script (what the page costs
#    before its engine and its window rules start);
#  - the time of one keystroke after a 1 MB paste into Keyword1 against the
#    same on a fresh page (target: at most 1.2 times);
#  - a paste of 1 MiB and of 10 MiB characters into Keyword1 with Ctrl+V,
#    from the clipboard, against the same into a plain input with
#    maxlength="32" on the same page (target: at most 1.5 times);
#  - the engine's time per image password in the page against the native
#    engine doing the same work, as ratios (target: at most 8 times from the
#    texts): from the fields' texts (through the field rules, then the
#    password; natively the field rules call iconv per character, the page
#    looks a table up) and from the fields' bytes (the password alone). The
#    page's figures include what every call adds: zeroing the stack its work
#    used and reading the result into JavaScript strings.
#   scripts/bench-web.sh [runs]     navigations of each page, default 61 (in turns,
#                                   medians: fewer move the ratio by a tenth)
# Builds the page first (KELVARO_BENCH_NO_BUILD=1 skips that).
set -euo pipefail
cd "$(dirname "$0")/.."

runs=${1:-61}
page=build/web/kelvaro.html
[ -n "${KELVARO_BENCH_NO_BUILD:-}" ] || bash scripts/build-web.sh >/dev/null
[ -f "$page" ] || { echo "missing: $page" >&2; exit 1; }
[ -e tests/web/node_modules/puppeteer-core/package.json ] ||
  { echo "puppeteer-core is missing (tests/web/node_modules): bash scripts/deps.sh test installs it" >&2; exit 1; }

# The native side: the Release build's engine and code page library.
cmake --preset release >/dev/null
cmake --build --preset release --target web_bench_native >/dev/null
native=build/release/bench/web_bench_native
read -r native_ns native_bytes_ns < <("$native")
browser=$(node scripts/bench-web.mjs "$page" "$runs")

raw=$(stat -c %s "$page")
gz=$(gzip -9c "$page" | wc -c)
python3 - "$raw" "$gz" "$native_ns" "$native_bytes_ns" "$browser" <<'PY'
import json, sys
raw, gz, native, native_bytes = int(sys.argv[1]), int(sys.argv[2]), float(sys.argv[3]), float(sys.argv[4])
b = json.loads(sys.argv[5])
print(f"Web page, measured in {b['version']} ({b['runs']} navigations each, medians)")
print()
print("| measure | value | target |")
print("|---|---|---|")
print(f"| kelvaro.html raw | {raw / 1024:.1f} KB | |")
print(f"| kelvaro.html gzipped | {gz / 1024:.1f} KB | at most 40 KB |")
print(f"| navigation to first password, the page | {b['page']:.1f} ms | |")
print(f"| navigation to first password, a trivial page | {b['trivial']:.1f} ms | |")
print(f"| navigation to first password, the page's markup and style alone | {b['markup']:.1f} ms | |")
print(f"| ratio page / trivial page | {b['page'] / b['trivial']:.2f} | at most 1.3 |")
print(f"| ratio markup and style alone / trivial page | {b['markup'] / b['trivial']:.2f} | |")
print(f"| one keystroke, fresh page | {b['keyFresh'] * 1000:.1f} µs | |")
print(f"| one keystroke after a 1 MB paste | {b['keyAfterPaste'] * 1000:.1f} µs | |")
print(f"| ratio after paste / fresh | {b['keyAfterPaste'] / b['keyFresh']:.2f} | at most 1.2 |")
for size, p in b["paste"].items():
    print(f"| a {size} MiB paste (Ctrl+V), Keyword1 / a plain input with maxlength 32 | "
          f"{p['kelvaro']:.2f} ms / {p['plain']:.2f} ms = {p['kelvaro'] / p['plain']:.2f} | at most 1.5 |")
print(f"| image password in the page (engine.imagePassword) | {b['engineNs'] / 1000:.2f} µs | |")
print(f"| image password, native engine (field rules + MakeImagePwd) | {native / 1000:.2f} µs | |")
print(f"| ratio page / native | {b['engineNs'] / native:.2f} | at most 8 |")
print(f"| image password from the fields' bytes, in the page | {b['bytesNs'] / 1000:.2f} µs | |")
print(f"| image password from the fields' bytes, native (MakeImagePwd) | {native_bytes / 1000:.3f} µs | |")
print(f"| ratio page / native | {b['bytesNs'] / native_bytes:.1f} | |")
PY

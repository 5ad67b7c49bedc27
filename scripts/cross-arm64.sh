#!/usr/bin/env bash
# Cross-builds for 64-bit ARM (Debian's g++-aarch64-linux-gnu) the default
# configuration, hardening included, of everything that does not need Qt: the
# engine, the code page conversion and field rules, kelvaro-cli and their
# tests. Then, under qemu-user: the engine's tests with every golden row, the
# code page and field rules tests, and kelvaro-cli on every golden row, so
# that the passwords are known to be the same on arm64 as on the machine that
# builds. The installed kelvaro-cli is also checked for the hardening a
# distribution expects.
#
# kelvaro-cli converts keywords to code page 932 with the C library's iconv,
# whose CP932 module is not in Debian's cross C library (libc6-arm64-cross
# ships no gconv modules); it is in libc6:arm64, which dpkg installs only
# after `dpkg --add-architecture arm64`. scripts/deps.sh test downloads that
# one package and unpacks it into build/deps/libc6-arm64, for GCONV_PATH only
# (this script downloads nothing); without it, this stops saying so.
set -euo pipefail
cd "$(dirname "$0")/.."

source scripts/need.sh
need test cmake ninja aarch64-linux-gnu-g++ qemu-aarch64
build=build/cross-arm64
cmake --preset cross-arm64 | grep -E '^-- (Hardening|Sanitizers)' || true
cmake --build --preset cross-arm64

failed=0
readelf -h "$build/cli/kelvaro-cli" | grep -q "Machine:.*AArch64" || { echo "kelvaro-cli is no arm64 program" >&2; exit 1; }
run_arm64() { qemu-aarch64 -L /usr/aarch64-linux-gnu "$@"; }

echo "== the engine's tests and golden rows on arm64 (qemu-aarch64)"
run_arm64 "$build/tests/engine_tests" --gtest_brief=1 || failed=1

echo "== kelvaro-cli's hardening on arm64"
bash packaging/check-hardening.sh "$build" Release | grep -Ev "^(PASS|SKIP):" || failed=1

echo "== the code page conversion and field rules, and kelvaro-cli on every golden row, on arm64"
libc="$PWD/build/deps/libc6-arm64"
gconv="$libc/usr/lib/aarch64-linux-gnu/gconv"
if [ ! -e "$gconv/CP932.so" ]; then
  echo "libc6:arm64's CP932 module is missing ($gconv): bash scripts/deps.sh test downloads it" >&2
  exit 1
fi
printf '#!/bin/sh\nGCONV_PATH=%s exec qemu-aarch64 -L /usr/aarch64-linux-gnu %s "$@"\n' \
  "$gconv" "$PWD/$build/cli/kelvaro-cli" >"$build/kelvaro-cli-arm64"
chmod +x "$build/kelvaro-cli-arm64"
GCONV_PATH="$gconv" run_arm64 "$build/tests/codepage/codepage_tests" --gtest_brief=1 | tail -n 1 || failed=1
/usr/bin/python3 scripts/golden-cli.py "$build/kelvaro-cli-arm64" tests/data/image_pwd_golden.tsv || failed=1

[ "$failed" -eq 0 ] && echo "arm64: every check passed"
exit "$failed"

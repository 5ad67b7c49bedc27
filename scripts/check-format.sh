#!/usr/bin/env bash
# Checks that every C++ source of the project is in its one style
# (.clang-format); with --fix, formats them in place instead.
# The generated-table decoder's data header is left as written.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files '*.cpp' '*.h' | grep -v '^codepage/src/cp932_table_data\.h$')
if [ "${1:-}" = --fix ]; then
  clang-format -i "${files[@]}"
else
  clang-format --dry-run --Werror "${files[@]}"
  echo "${#files[@]} C++ files in the project's style"
fi

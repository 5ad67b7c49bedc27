#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, AddressSanitizer, UndefinedBehaviorSanitizer)
# and gives each a bounded run: first once over its committed seed corpus (a
# regression check), then for KELVARO_FUZZ_SECONDS (default 30) on a copy of
# that corpus in the build folder, so the committed corpus never grows by itself.
# KELVARO_FUZZ_JOBS targets (default 2, one per core) run at a time; each one's
# report is printed whole when it ends. Exits non-zero, naming the reproducer,
# if any fuzzer finds a failing input.
#
# A target <name> is tests/fuzz/<name>_fuzzer.cpp (kelvaro_fuzzer() in
# tests/fuzz/CMakeLists.txt) with its seeds in tests/fuzz/corpus/<name>.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${KELVARO_FUZZ_SECONDS:-30}"
parallel="${KELVARO_FUZZ_JOBS:-2}"
fuzzers=(read_whole_number password cp932 field_rules cli_input)

source scripts/need.sh
need test cmake ninja clang++
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz

bin_dir="$PWD/build/fuzz/tests/fuzz"
run_dir="$PWD/build/fuzz/fuzz-runs"
options=(-timeout=10 -rss_limit_mb=2048 -print_final_stats=1)
export ASAN_OPTIONS="${ASAN_OPTIONS:-abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"

# Prints the reproducers a run left, and the end of its log.
report_failure() {
  local name="$1" log="$2" artifacts="$3"
  echo "FAIL: ${name}_fuzzer found a failing input (log: $log)"
  tail -n 30 "$log" | sed 's/^/  | /'
  local found=0
  for f in "$artifacts"/*; do
    [ -e "$f" ] || continue
    found=1
    echo "  reproducer: $f"
    echo "  replay: $bin_dir/${name}_fuzzer $f"
  done
  [ "$found" -eq 1 ] || echo "  (no reproducer file written; see the log)"
}

# One target, its report on standard output; fails if the fuzzer found something.
fuzz_one() {
  local name="$1"
  local binary="$bin_dir/${name}_fuzzer"
  local seeds="tests/fuzz/corpus/$name"
  local work="$run_dir/$name"
  rm -rf "$work"
  mkdir -p "$work/corpus" "$work/artifacts"

  echo "== ${name}_fuzzer: the committed corpus once"
  if ! "$binary" "${options[@]}" -runs=0 -artifact_prefix="$work/artifacts/" "$seeds" \
      >"$work/regression.log" 2>&1; then
    report_failure "$name" "$work/regression.log" "$work/artifacts"
    return 1
  fi
  grep -E '^#[0-9]+[[:space:]]+(INITED|DONE)' "$work/regression.log" | tail -n 1 || true

  echo "== ${name}_fuzzer: ${seconds} s on a copy of the corpus"
  cp -R "$seeds/." "$work/corpus/"
  if ! "$binary" "${options[@]}" -max_total_time="$seconds" -artifact_prefix="$work/artifacts/" \
      "$work/corpus" >"$work/fuzz.log" 2>&1; then
    report_failure "$name" "$work/fuzz.log" "$work/artifacts"
    return 1
  fi
  grep -E '^#[0-9]+[[:space:]]+DONE' "$work/fuzz.log" | tail -n 1 || tail -n 1 "$work/fuzz.log"
  grep -E '^stat::(number_of_executed_units|average_exec_per_sec|peak_rss_mb)' "$work/fuzz.log" | sed 's/^/   /' || true
}

mkdir -p "$run_dir"
for name in "${fuzzers[@]}"; do
  rm -f "$run_dir/$name.report" "$run_dir/$name.failed"
done
# At most $parallel at a time; a finished one's place goes to the next.
running=()
for name in "${fuzzers[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$parallel" ]; do
    wait -n || true
  done
  (fuzz_one "$name" >"$run_dir/$name.report" 2>&1 || touch "$run_dir/$name.failed") &
  running+=("$!")
done
wait "${running[@]}" || true

failed=()
for name in "${fuzzers[@]}"; do
  cat "$run_dir/$name.report"
  [ ! -e "$run_dir/$name.failed" ] || failed+=("$name")
done
if [ ${#failed[@]} -ne 0 ]; then
  echo "fuzzing found failures: ${failed[*]}"
  exit 1
fi
echo "fuzzing passed: ${fuzzers[*]}"

#!/usr/bin/env bash
# The window-free core, natively: builds tests/native with clang into the given folder, runs
# its unit tests under AddressSanitizer and UndefinedBehaviorSanitizer, then each libFuzzer
# target for a bounded wall time, one after another (one core). Writes the summary lines to
# <build>/native-summary.txt and everything else to <build>/native-output.txt; exits nonzero
# when anything failed.
#
#   cmake/native-core.sh BUILD_DIR SECONDS_PER_TARGET
set -uo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$1"
seconds="$2"
targets=(card_walk link_lines path_swap shelf_index text_helpers)
mkdir -p "$build"
summary="$build/native-summary.txt"
output="$build/native-output.txt"
: >"$summary"
: >"$output"
rc=0
note() { echo "$*" >>"$summary"; }

export ASAN_OPTIONS="abort_on_error=1:detect_leaks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

if ! { [ -f "$build/CMakeCache.txt" ] ||
       cmake -S "$top/tests/native" -B "$build" -DCMAKE_CXX_COMPILER=clang++ >>"$output" 2>&1; } ||
   ! cmake --build "$build" -j2 >>"$output" 2>&1; then
  note "native: the clang build failed (see $output)"
  exit 1
fi

if "$build/native_core_tests" >>"$output" 2>&1; then
  result=passed
else
  result=FAILED
  rc=1
fi
count=$(grep -cE '^\[       OK \]' "$output" || true)
failed=$(grep -cE '^\[  FAILED  \] [A-Za-z]+\.[A-Za-z]+ \(' "$output" || true)
note "native: unit tests under ASan+UBSan $result ($count passed, $failed failed)"

for target in "${targets[@]}"; do
  # New inputs the run finds stay in the build; the committed seeds and regression inputs
  # (tests/fuzz/corpus/<target>) are read, never written.
  work="$build/fuzz/$target"
  mkdir -p "$work"
  log="$build/fuzz/$target.log"
  started=$(date +%s)
  if "$build/${target}_fuzz" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
      -artifact_prefix="$build/fuzz/$target-" "$work" "$top/tests/fuzz/corpus/$target" >"$log" 2>&1; then
    result=ok
  else
    result=FAILED
    rc=1
  fi
  took=$(($(date +%s) - started))
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  note "fuzz $target: ${runs:-0} runs in ${took} s, $result$([ $result = ok ] || echo " (see $log)")"
  cat "$log" >>"$output"
done
exit $rc

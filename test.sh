#!/usr/bin/env bash
# The one test command: builds (through build.sh) and runs every suite of both builds under
# Wine, headless, with the Japanese ANSI code page, each build on a wine server of its own in
# its own prefix. Fails when either build fails. Arguments go to both ctest runs.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
QIRO_SKIP_SMOKE=1 "$top/build.sh"
build="${QIRO_BUILD_DIR:-$top/build}"
build64="${QIRO_BUILD64_DIR:-$top/build64}"

passed_all=0
failed_all=0
rc=0
# run_suite LABEL BUILD [ctest arguments...]
run_suite() {
  local label="$1" dir="$2"
  shift 2
  local log="$dir/ctest-output.txt" suite_rc=0
  export WINEPREFIX="$dir/wineprefix" WINEDEBUG=-all
  wineserver -k >/dev/null 2>&1 || true
  wineserver -p
  # Warm the server with no pipes attached, so that Wine's helper processes do not hold ctest's.
  env LC_ALL=ja_JP.UTF-8 wine cmd /c exit </dev/null >/dev/null 2>&1 || true
  echo "== $label: $dir"
  (cd "$dir" && ctest --output-on-failure --timeout 120 "$@") 2>&1 | tee "$log" || suite_rc=$?
  wineserver -k >/dev/null 2>&1 || true
  local summary total failed
  summary="$(grep -E '^[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$log" | tail -1)" || true
  if [ -n "$summary" ]; then
    failed="$(echo "$summary" | sed -E 's/.* ([0-9]+) tests? failed out of.*/\1/')"
    total="$(echo "$summary" | sed -E 's/.* out of ([0-9]+).*/\1/')"
    passed_all=$((passed_all + total - failed))
    failed_all=$((failed_all + failed))
    echo "$label: $((total - failed)) passed, $failed failed"
  else
    echo "$label: ctest ran no tests or stopped (exit $suite_rc)"
  fi
  [ $suite_rc -eq 0 ] || rc=$suite_rc
}

run_suite x86 "$build" "$@"
run_suite x64 "$build64" "$@"
echo "both: $passed_all passed, $failed_all failed"
exit $rc

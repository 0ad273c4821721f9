#!/usr/bin/env bash
# The one test command: builds (through build.sh) and runs every suite of both builds under
# Wine, headless, with the Japanese ANSI code page, in one ctest run that keeps N tests going at
# once. Each test runs alone in a slot: a Wine prefix with a server of its own, made from its
# build's prefix (cmake/wine-slots.sh), 32-bit for the x86 build, 64-bit for the x64 one.
# Fails when either build fails.
#
#   ./test.sh [-j N] [--fuzz-long] [ctest arguments...]    e.g. ./test.sh -j 1 -R CardList
#
# N: the machine's cores (the ones this process may run on), two per core on a machine of up to
# four (a test spends much of its time waiting on the hosts it starts, their timers and Wine's
# server, so two keep a small machine's cores busy), at most one per 500 MB of available memory
# and per 100 MB of free disk under the build; -j 1 runs the tests one after another.
#
# Beside the Wine tests, on one core of its own, the window-free core is built natively with
# clang (build-native/) and its unit tests run under AddressSanitizer and
# UndefinedBehaviorSanitizer, then each fuzzer for 12 s of wall time (--fuzz-long: 240 s;
# QIRO_FUZZ_SECONDS sets it); a failure there fails the run too (cmake/native-core.sh).
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
started=$(date +%s)

jobs=""
args=()
fuzz_seconds=12
while [ $# -gt 0 ]; do
  case "$1" in
    -j)
      [ $# -ge 2 ] || { echo "test.sh: -j takes a number of slots" >&2; exit 2; }
      jobs="$2"
      shift 2
      ;;
    -j*) jobs="${1#-j}"; shift ;;
    --fuzz-long) fuzz_seconds=240; shift ;;
    *) args+=("$1"); shift ;;
  esac
done
if [ -n "$jobs" ] && { [[ ! "$jobs" =~ ^[0-9]+$ ]] || [ "$jobs" -lt 1 ]; }; then
  echo "test.sh: -j takes a number of slots, 1 or more" >&2
  exit 2
fi

# A slot handed down by an outer ctest would send the build's own runs into it.
unset "${!CTEST_RESOURCE_GROUP@}"
QIRO_SKIP_SMOKE=1 "$top/build.sh"
build="${QIRO_BUILD_DIR:-$top/build}"
build64="${QIRO_BUILD64_DIR:-$top/build64}"
native="${QIRO_NATIVE_BUILD_DIR:-$top/build-native}"
built=$(date +%s)

# The native core in the background; its result is collected after the Wine tests.
"$top/cmake/native-core.sh" "$native" "${QIRO_FUZZ_SECONDS:-$fuzz_seconds}" </dev/null >/dev/null 2>&1 &
native_pid=$!

if [ -z "$jobs" ]; then
  jobs=$(nproc)
  [ "$jobs" -le 4 ] && jobs=$((jobs * 2))
  avail_kb=$(awk '/^MemAvailable:/ {print $2}' /proc/meminfo)
  free_kb=$(df -Pk "$build" | awk 'NR == 2 {print $4}')
  by_memory=$((avail_kb / (500 * 1024)))
  by_disk=$((free_kb / (100 * 1024)))
  [ "$by_memory" -lt "$jobs" ] && jobs=$by_memory
  [ "$by_disk" -lt "$jobs" ] && jobs=$by_disk
  [ "$jobs" -ge 1 ] || jobs=1
fi

# Both builds' tests in one run (their names begin with x86: and x64:), so that a slot freed by
# either goes to the next test of either. Each build has slots 0..N-1; ctest gives an id to one
# test at a time, so at most one of the two slots of an id is busy.
both="$build/both"
mkdir -p "$both"
printf 'subdirs("%s")\nsubdirs("%s")\n' "$build" "$build64" >"$both/CTestTestfile.cmake"
{
  printf '{"version": {"major": 1, "minor": 0}, "local": [{"slot": ['
  for ((i = 0; i < jobs; i++)); do
    [ $i -gt 0 ] && printf ', '
    printf '{"id": "%d", "slots": 1}' "$i"
  done
  printf ']}]}\n'
} >"$both/slots.json"

stop_servers() {
  "$top/cmake/wine-slots.sh" stop "$build" || true
  "$top/cmake/wine-slots.sh" stop "$build64" || true
  for dir in "$build" "$build64"; do
    WINEPREFIX="$dir/wineprefix" wineserver -k >/dev/null 2>&1 || true
  done
}
trap stop_servers EXIT

# Each run starts from fresh slots, so nothing of an earlier run stays in them.
ids=$(seq 0 $((jobs - 1)))
"$top/cmake/wine-slots.sh" make "$build" $ids &
slots_x86=$!
"$top/cmake/wine-slots.sh" make "$build64" $ids &
slots_x64=$!
# The build's own prefix runs the test discovery (qiro_tests.exe --gtest_list_tests): its server
# warmed with no pipes attached too.
for dir in "$build" "$build64"; do
  (
    export WINEPREFIX="$dir/wineprefix" WINEDEBUG=-all
    wineserver -k >/dev/null 2>&1 || true
    wineserver -p </dev/null >/dev/null 2>&1
    "$dir/wine-run.sh" cmd /c exit </dev/null >/dev/null 2>&1 || true
  )
done
wait $slots_x86
wait $slots_x64
slotted=$(date +%s)

echo "== x86: $build, x64: $build64; $jobs at once"
log="$both/ctest-output.txt"
rc=0
(cd "$both" && ctest --output-on-failure --timeout 120 -j "$jobs" --resource-spec-file "$both/slots.json" \
  ${args[@]+"${args[@]}"}) 2>&1 | tee "$log" || rc=$?
tested=$(date +%s)
stop_servers
trap - EXIT
native_rc=0
wait $native_pid || native_rc=$?
finished=$(date +%s)

# A result line: "  12/684 Test  #12: x86:Suite.Case ....   Passed    1.23 sec".
passed_all=0
failed_all=0
for label in x86 x64; do
  total=$(grep -cE "^ *[0-9]+/[0-9]+ Test +#[0-9]+: $label:" "$log" || true)
  passed=$(grep -E "^ *[0-9]+/[0-9]+ Test +#[0-9]+: $label:" "$log" | grep -cE ' Passed +[0-9.]+ sec' || true)
  echo "$label: $passed passed, $((total - passed)) failed"
  passed_all=$((passed_all + passed))
  failed_all=$((failed_all + total - passed))
  [ "$passed" -eq "$total" ] || { [ $rc -ne 0 ] || rc=1; }
done
grep -qE '^[0-9]+% tests passed' "$log" || echo "test.sh: ctest stopped before its summary (exit $rc)"
echo "both: $passed_all passed, $failed_all failed"
cat "$native/native-summary.txt" 2>/dev/null || echo "native: no summary (see $native/native-output.txt)"
[ $native_rc -eq 0 ] || { [ $rc -ne 0 ] || rc=1; }
wall() { printf '%dm%02ds' $(($1 / 60)) $(($1 % 60)); }
echo "wall time $(wall $((finished - started))) (build $(wall $((built - started))), slots $(wall $((slotted - built))), tests $(wall $((tested - slotted))), native core $(wall $((finished - built))) beside them), $jobs at once"
exit $rc

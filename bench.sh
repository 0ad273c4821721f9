#!/usr/bin/env bash
# The benchmarks, side by side in one run under Wine: the card list's (generated notebooks of
# 1,000 to 200,000 cards) and the shelf's (a generated shelf of 1,000 notebooks and 100,000
# cards); each prints its table of medians (Markdown). Extra arguments go to both programs
# (--runs N). A benchmark reports, it does not fail: the exit code tells only whether the
# programs could be built and run. Not part of ./test.sh.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
build="${QIRO_BUILD_DIR:-$top/build}"
# A fresh tree is set up by build.sh first; afterwards only the benchmarks are rebuilt.
if [ ! -f "$build/CMakeCache.txt" ] || [ ! -d "$build/wineprefix" ]; then
  QIRO_SKIP_SMOKE=1 "$top/build.sh" >/dev/null
fi
cmake --build "$build" --target qiro_bench qiro_shelf_bench -j4 >/dev/null
export WINEPREFIX="$build/wineprefix" WINEDEBUG=-all
wineserver -k >/dev/null 2>&1 || true
wineserver -p
env LC_ALL=ja_JP.UTF-8 wine cmd /c exit </dev/null >/dev/null 2>&1 || true
rc=0
# The absolute times move with the machine's load: say what it was.
before="$(cut -d' ' -f1-3 /proc/loadavg)"
"$build/wine-run.sh" "$build/qiro_bench.exe" "$@" || rc=$?
echo
"$build/wine-run.sh" "$build/qiro_shelf_bench.exe" "$@" || rc=$?
echo
echo "Load average (1, 5, 15 minutes) before the run: $before; after it: $(cut -d' ' -f1-3 /proc/loadavg); $(nproc) cores"
wineserver -k >/dev/null 2>&1 || true
exit $rc

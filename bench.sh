#!/usr/bin/env bash
# The card list's benchmark: builds it and runs it under Wine on generated notebooks of 1,000,
# 10,000 and 100,000 cards; prints the table of medians (Markdown). Extra arguments go to the
# program (--runs N). Not part of ./test.sh.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
build="${QIRO_BUILD_DIR:-$top/build}"
# A fresh tree is set up by build.sh first; afterwards only the benchmark is rebuilt.
if [ ! -f "$build/CMakeCache.txt" ] || [ ! -d "$build/wineprefix" ]; then
  QIRO_SKIP_SMOKE=1 "$top/build.sh" >/dev/null
fi
cmake --build "$build" --target qiro_bench -j4 >/dev/null
export WINEPREFIX="$build/wineprefix" WINEDEBUG=-all
wineserver -k >/dev/null 2>&1 || true
wineserver -p
env LC_ALL=ja_JP.UTF-8 wine cmd /c exit </dev/null >/dev/null 2>&1 || true
rc=0
# The absolute times move with the machine's load: say what it was.
before="$(cut -d' ' -f1-3 /proc/loadavg)"
"$build/wine-run.sh" "$build/qiro_bench.exe" "$@" || rc=$?
echo
echo "Load average (1, 5, 15 minutes) before the run: $before; after it: $(cut -d' ' -f1-3 /proc/loadavg); $(nproc) cores"
wineserver -k >/dev/null 2>&1 || true
exit $rc

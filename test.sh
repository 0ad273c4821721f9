#!/usr/bin/env bash
# The one test command: builds (through build.sh) and runs every suite under Wine, headless,
# with the Japanese ANSI code page, on a wine server of its own.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
QIRO_SKIP_SMOKE=1 "$top/build.sh"
build="${QIRO_BUILD_DIR:-$top/build}"
export WINEPREFIX="$build/wineprefix" WINEDEBUG=-all
wineserver -k >/dev/null 2>&1 || true
wineserver -p
# Warm the server with no pipes attached, so that Wine's helper processes do not hold ctest's.
env LC_ALL=ja_JP.UTF-8 wine cmd /c exit </dev/null >/dev/null 2>&1 || true
rc=0
(cd "$build" && ctest --output-on-failure --timeout 120 "$@") || rc=$?
wineserver -k >/dev/null 2>&1 || true
exit $rc

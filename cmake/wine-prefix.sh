#!/usr/bin/env bash
# Makes the private Wine prefix in the given build folder once: null graphics driver (headless).
set -euo pipefail
build="$(cd "$1" && pwd)"
prefix="$build/wineprefix"
[ -f "$prefix/.qiro-ready" ] && exit 0
export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
env LC_ALL=ja_JP.UTF-8 wineboot -i </dev/null >/dev/null 2>&1 || true
env LC_ALL=ja_JP.UTF-8 wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f </dev/null >/dev/null 2>&1
wineserver -w || true
touch "$prefix/.qiro-ready"

#!/usr/bin/env bash
# Makes the private Wine prefix in the given build folder once: null graphics driver (headless).
set -euo pipefail
build="$(cd "$1" && pwd)"
prefix="$build/wineprefix"
# Wine names files in the Unix locale's character set; without a ja_JP.UTF-8 locale it cannot
# make Japanese file names. Generate one for this build when the system has none (wine-run.sh
# points LOCPATH at it).
if ! locale -a 2>/dev/null | grep -qix 'ja_JP.utf-\?8' && [ ! -d "$build/locale/ja_JP.UTF-8" ]; then
  mkdir -p "$build/locale"
  localedef -i ja_JP -f UTF-8 "$build/locale/ja_JP.UTF-8" >/dev/null 2>&1 || true
fi
[ -f "$prefix/.qiro-ready" ] && exit 0
export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
env LC_ALL=ja_JP.UTF-8 wineboot -i </dev/null >/dev/null 2>&1 || true
env LC_ALL=ja_JP.UTF-8 wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f </dev/null >/dev/null 2>&1
wineserver -w || true
touch "$prefix/.qiro-ready"

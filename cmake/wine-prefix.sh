#!/usr/bin/env bash
# Makes the private Wine prefix in the given build folder once: null graphics driver (headless).
# The second argument is the prefix's kind, win32 (the x86 build) or win64 (the x64 build,
# which also runs 32-bit programs). With 64-bit Wine installed a prefix made without saying so
# is a 64-bit one, so the kind is always given, and a prefix of the other kind is made anew.
set -euo pipefail
build="$(cd "$1" && pwd)"
arch="${2:-win32}"
prefix="$build/wineprefix"
# Wine names files in the Unix locale's character set; without a ja_JP.UTF-8 locale it cannot
# make Japanese file names. Generate one for this build when the system has none (wine-run.sh
# points LOCPATH at it).
if ! locale -a 2>/dev/null | grep -qix 'ja_JP.utf-\?8' && [ ! -d "$build/locale/ja_JP.UTF-8" ]; then
  mkdir -p "$build/locale"
  localedef -i ja_JP -f UTF-8 "$build/locale/ja_JP.UTF-8" >/dev/null 2>&1 || true
fi
if [ -f "$prefix/.qiro-ready" ]; then
  grep -qx "#arch=$arch" "$prefix/system.reg" 2>/dev/null && exit 0
  WINEPREFIX="$prefix" wineserver -k >/dev/null 2>&1 || true
  rm -rf "$prefix"
fi
export WINEPREFIX="$prefix" WINEARCH="$arch" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
env LC_ALL=ja_JP.UTF-8 wineboot -i </dev/null >/dev/null 2>&1 || true
env LC_ALL=ja_JP.UTF-8 wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f </dev/null >/dev/null 2>&1
wineserver -w || true
touch "$prefix/.qiro-ready"

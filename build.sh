#!/usr/bin/env bash
# One setup-and-build command: installs what a fresh Debian 12 machine lacks,
# configures the cross build and builds the plug-in, the stand-in editor and the tests,
# then loads the plug-in in the stand-in and prints its name and version.
# `./build.sh screenshots` builds and then takes the README's pictures into docs/images/.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
cd "$top"
build="${QIRO_BUILD_DIR:-$top/build}"

need=()
command -v i686-w64-mingw32-g++-posix >/dev/null 2>&1 || need+=(g++-mingw-w64-i686-posix gcc-mingw-w64-i686-posix binutils-mingw-w64-i686 mingw-w64-tools)
command -v cmake >/dev/null 2>&1 || need+=(cmake)
[ -f /usr/src/googletest/CMakeLists.txt ] || need+=(googletest)
dpkg -s wine32:i386 >/dev/null 2>&1 || need+=(wine wine32:i386)
# The ja_JP.UTF-8 locale lets Wine make Japanese file names (see cmake/wine-prefix.sh).
[ -f /usr/share/i18n/locales/ja_JP ] || need+=(locales)
if [ ${#need[@]} -gt 0 ]; then
  echo "build.sh: installing ${need[*]}"
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    dpkg --add-architecture i386
  fi
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${need[@]}" >/dev/null
fi

if [ ! -f "$build/CMakeCache.txt" ] || [ ! -f "$build/Makefile" ]; then
  cmake -S "$top" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$top/cmake/mingw-i686.cmake" -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$build" -j"$(nproc)"

# The private, headless Wine prefix under build/.
"$top/cmake/wine-prefix.sh" "$build"

# `./build.sh screenshots`: the README's pictures, taken under Xvfb (screenshots/take.sh).
if [ "${1:-}" = screenshots ]; then
  exec "$top/screenshots/take.sh"
fi

if [ "${QIRO_SKIP_SMOKE:-}" != 1 ]; then
  "$build/wine-run.sh" "$build/hostsim.exe" --plugin "$build/QiroOrvel.dll" --about
fi

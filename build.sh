#!/usr/bin/env bash
# One setup-and-build command: installs what a fresh Debian 12 machine lacks, configures the
# two cross builds (x86 in build/, x64 in build64/) and builds in each the plug-in, the stand-in
# editor and the tests, then loads each plug-in in its own stand-in and prints its name and
# version.
# `./build.sh screenshots` builds and then takes the README's pictures into docs/images/.
# `./build.sh package` builds and then makes the release archive
# build/QiroOrvel-<version>-win32.zip from both builds (cmake/package.sh) and prints its SHA-256.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
cd "$top"
# The build's own runs below use its own prefix (wine-run.sh), never a test slot handed down.
unset "${!CTEST_RESOURCE_GROUP@}"
build="${QIRO_BUILD_DIR:-$top/build}"
build64="${QIRO_BUILD64_DIR:-$top/build64}"

need=()
command -v i686-w64-mingw32-g++-posix >/dev/null 2>&1 || need+=(g++-mingw-w64-i686-posix gcc-mingw-w64-i686-posix binutils-mingw-w64-i686 mingw-w64-tools)
command -v x86_64-w64-mingw32-g++-posix >/dev/null 2>&1 || need+=(g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 mingw-w64-tools)
command -v cmake >/dev/null 2>&1 || need+=(cmake)
[ -f /usr/src/googletest/CMakeLists.txt ] || need+=(googletest)
# The native build of the window-free core (cmake/native-core.sh): clang with libFuzzer and the
# sanitizer runtimes, and GoogleTest built for the machine itself.
command -v clang++ >/dev/null 2>&1 || need+=(clang)
dpkg -s libclang-rt-14-dev >/dev/null 2>&1 || need+=(libclang-rt-14-dev)
dpkg -s libgtest-dev >/dev/null 2>&1 || need+=(libgtest-dev)
dpkg -s wine32:i386 >/dev/null 2>&1 || need+=(wine wine32:i386)
dpkg -s wine64 >/dev/null 2>&1 || need+=(wine wine64)
# The ja_JP.UTF-8 locale lets Wine make Japanese file names (see cmake/wine-prefix.sh).
[ -f /usr/share/i18n/locales/ja_JP ] || need+=(locales)
# The release archive's entries sorted and their times set (cmake/package.sh, also in the tests).
command -v strip-nondeterminism >/dev/null 2>&1 || need+=(strip-nondeterminism)
if [ ${#need[@]} -gt 0 ]; then
  echo "build.sh: installing ${need[*]}"
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    dpkg --add-architecture i386
  fi
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${need[@]}" >/dev/null
fi

# The x86 build's install test takes the x64 build's DLL into the archive it unpacks.
if [ ! -f "$build/CMakeCache.txt" ] || [ ! -f "$build/Makefile" ]; then
  cmake -S "$top" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$top/cmake/mingw-i686.cmake" -DCMAKE_BUILD_TYPE=Release \
    -DQIRO_X64_BUILD_DIR="$build64" >/dev/null
elif ! grep -qxF "QIRO_X64_BUILD_DIR:PATH=$build64" "$build/CMakeCache.txt"; then
  cmake "$build" -DQIRO_X64_BUILD_DIR="$build64" >/dev/null
fi
cmake --build "$build" -j"$(nproc)"

# The x64 build's tests also start the x86 build's stand-in and plug-in (hand-over between
# a 32-bit and a 64-bit editor), so it is told where that build is, every time.
if [ ! -f "$build64/CMakeCache.txt" ] || [ ! -f "$build64/Makefile" ]; then
  cmake -S "$top" -B "$build64" -DCMAKE_TOOLCHAIN_FILE="$top/cmake/mingw-x86_64.cmake" -DCMAKE_BUILD_TYPE=Release \
    -DQIRO_X86_BUILD_DIR="$build" >/dev/null
elif ! grep -qxF "QIRO_X86_BUILD_DIR:PATH=$build" "$build64/CMakeCache.txt"; then
  cmake "$build64" -DQIRO_X86_BUILD_DIR="$build" >/dev/null
fi
cmake --build "$build64" -j"$(nproc)"

# The private, headless Wine prefixes: a 32-bit one for build/, a 64-bit one for build64/.
"$top/cmake/wine-prefix.sh" "$build" win32
"$top/cmake/wine-prefix.sh" "$build64" win64

# `./build.sh screenshots`: the README's pictures, taken under Xvfb (screenshots/take.sh).
if [ "${1:-}" = screenshots ]; then
  exec "$top/screenshots/take.sh"
fi

# `./build.sh package`: the release archive, the same bytes for the same commit anywhere.
if [ "${1:-}" = package ]; then
  archive="$("$top/cmake/package.sh" "$build" "$build" "$build64")"
  echo "package: $archive"
  echo "sha256: $(sha256sum "$archive" | cut -d' ' -f1)"
fi

# The name and version as a current Unicode host asks them (the stand-in's profile sdk).
if [ "${QIRO_SKIP_SMOKE:-}" != 1 ]; then
  printf 'x86: '
  "$build/wine-run.sh" "$build/hostsim.exe" --profile sdk --plugin "$build/QiroOrvel.dll" --about
  printf 'x64: '
  "$build64/wine-run.sh" "$build64/hostsim.exe" --profile sdk --plugin "$build64/QiroOrvel.dll" --about
fi

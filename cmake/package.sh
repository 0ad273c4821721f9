#!/usr/bin/env bash
# Makes the release archive QiroOrvel-<version>-win32.zip in OUT from the two builds and prints
# its path. The same commit gives the same bytes wherever it is checked out and whoever runs
# it: the entries in order of their names, their time the commit's (SOURCE_DATE_EPOCH), and the
# time zone, the locale of the entry names (UTF-8, flagged as such) and the file modes fixed.
#   cmake/package.sh OUT X86-BUILD X64-BUILD
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
out="$1" x86="$2" x64="$3"
mkdir -p "$out"
out="$(cd "$out" && pwd)"
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  SOURCE_DATE_EPOCH="$(git -C "$top" log -1 --format=%ct 2>/dev/null || true)"
  # Outside a checkout (an unpacked source tree): a fixed day.
  [ -n "$SOURCE_DATE_EPOCH" ] || SOURCE_DATE_EPOCH=1735689600
fi
export SOURCE_DATE_EPOCH TZ=UTC LC_ALL=C.UTF-8
umask 022
# No path of the machine that built them lands in the DLLs.
for dll in "$x86/QiroOrvel.dll" "$x64/QiroOrvel.dll"; do
  for path in "$top" "$(cd "$x86" && pwd)" "$(cd "$x64" && pwd)"; do
    if [ -f "$dll" ] && grep -aqF "$path" "$dll"; then
      echo "package.sh: $dll holds the path $path" >&2
      exit 1
    fi
  done
done
work="$out/package-build"
rm -rf "$work"
cmake -S "$top/cmake/package" -B "$work" -DQIRO_SOURCE_DIR="$top" -DQIRO_X86_DIR="$x86" \
  -DQIRO_X64_DIR="$x64" -DQIRO_PACKAGE_DIR="$out" >"$out/package-build.log" 2>&1 ||
  { cat "$out/package-build.log" >&2; exit 1; }
(cd "$work" && cpack --config CPackConfig.cmake) >>"$out/package-build.log" 2>&1 ||
  { cat "$out/package-build.log" >&2; exit 1; }
zip="$(sed -n 's/^CPack: - package: \(.*\) generated\.$/\1/p' "$out/package-build.log" | tail -n 1)"
[ -f "$zip" ] || { cat "$out/package-build.log" >&2; echo "package.sh: no archive made" >&2; exit 1; }
rm -rf "$work" "$out/_CPack_Packages"
# CPack takes the staged files in the order the file system lists them, which differs between
# file systems: strip-nondeterminism sorts the entries by name (and sets each entry's times,
# the extra fields' too, to SOURCE_DATE_EPOCH).
strip-nondeterminism -t zip -T "$SOURCE_DATE_EPOCH" "$zip" >/dev/null
echo "$zip"

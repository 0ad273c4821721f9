#!/usr/bin/env bash
# The shipped DLL as a user copies it into the editor's folder: it imports system DLLs only,
# and exports exactly the seven functions the host looks up, under their plain names, at
# ordinals 1 to 7. Usage: dll_tables_check.sh OBJDUMP DLL
set -uo pipefail
objdump="$1"
dll="$2"
tables="$("$objdump" -p "$dll")" || { echo "FAIL: $objdump -p $dll"; exit 1; }
fail=0

system_dlls=" advapi32.dll comctl32.dll comdlg32.dll gdi32.dll kernel32.dll msvcrt.dll ole32.dll shell32.dll user32.dll "
imports="$(printf '%s\n' "$tables" | sed -n 's/^[[:space:]]*DLL Name: //p')"
[ -n "$imports" ] || { echo "FAIL: no import table read"; fail=1; }
for name in $imports; do
  lower="$(printf '%s' "$name" | tr 'A-Z' 'a-z')"
  case "$system_dlls" in
    *" $lower "*) ;;
    *) echo "FAIL: imports $name, which is not a system DLL"; fail=1 ;;
  esac
done

# The name table lists "[index] name"; the ordinal is the index plus the ordinal base.
base="$(printf '%s\n' "$tables" | sed -n 's/^Ordinal Base[[:space:]]*\([0-9]*\).*/\1/p' | head -1)"
exports="$(printf '%s\n' "$tables" | sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/p' |
  sed -n 's/^[[:space:]]*\[[[:space:]]*\([0-9]*\)\][[:space:]]*\(.*\)$/\2 \1/p' | sort)"
[ -n "$base" ] || { echo "FAIL: no export table read"; exit 1; }
actual="$(printf '%s\n' "$exports" | while read -r name index; do echo "$name $((index + base))"; done)"
expected="$(printf '%s\n' "OnCommand 1" "QueryStatus 2" "OnEvents 3" "GetMenuTextID 4" \
  "GetStatusMessageID 5" "GetBitmapID 6" "PlugInProc 7" | sort)"
if [ "$actual" != "$expected" ]; then
  echo "FAIL: exports (name ordinal) are:"; printf '%s\n' "$actual"
  echo "expected:"; printf '%s\n' "$expected"
  fail=1
fi
[ $fail -eq 0 ] && echo "imports: $(echo $imports); exports: 7 at ordinals 1-7"
exit $fail

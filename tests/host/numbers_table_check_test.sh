#!/usr/bin/env bash
# numbers_table_check.sh on small header and table pairs: the forms it must read (one-line and
# typed enums, implicit and hexadecimal values, a value made of others, comments holding commas
# and braces, an escaped | in a cell) agree, and each kind of difference fails with its message.
#   numbers_table_check_test.sh SOURCE
set -euo pipefail
check="$1/tests/host/numbers_table_check.sh"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

cat >"$work/base.h" <<'EOF'
// Numbers, a comment with a comma, and braces { } that are no enum.
#pragma once
struct Record { long x; };
enum { One = 1, Sixteen = 0x10 };
/* A block comment: enum Hidden { Ghost = 9 }; */
enum Typed : unsigned {
    Start = 2048, // the first, {
    Next,         // 2049, implicit
    Big = 0x40000u,
};
enum { Both = One | Sixteen, Sum = (Start + 2) };
EOF
cat >"$work/base.md" <<'EOF'
# Numbers

| No. | Name | Meaning |
|---|---|---|
| 1 | `One` | one \| the first |
| 16 | `Sixteen` | given in decimal |
| 0x800 | `Start` | given in hexadecimal |
| 2049 | `Next` | |
| 0x40000 | `Big` | |
| 0x11 | `Both` | |
| 2050 | `Sum` | |

| Record | Fields |
|---|---|
| `Record` | 2 longs (a row that is not a number) |
EOF

failures=0
count=0
# check_case NAME HEADER_EDIT TABLE_EDIT EXPECTED_EXIT EXPECTED_TEXT: the base pair changed by
# the two sed scripts (empty: unchanged) must give that exit status and that text.
check_case() {
  local name="$1" header_edit="$2" table_edit="$3" expected_exit="$4" expected_text="$5" output status
  count=$((count + 1))
  sed -e "${header_edit:-}" "$work/base.h" >"$work/case.h"
  sed -e "${table_edit:-}" "$work/base.md" >"$work/case.md"
  set +e
  output="$(bash "$check" --files "$work/case.h" "$work/case.md" 2>&1)"
  status=$?
  set -e
  if [ "$status" -ne "$expected_exit" ] || ! grep -qF -- "$expected_text" <<<"$output"; then
    echo "numbers_table_check_test: $name: exit $status (expected $expected_exit), output:" >&2
    echo "$output" >&2
    failures=$((failures + 1))
  fi
}

check_case "agree" "" "" 0 "7 numbers of the header"
check_case "row missing" "" '/`Sixteen`/d' 1 "in the header, not in the table: Sixteen = 0x10"
check_case "header lacks a name" 's/^enum { One = 1, Sixteen = 0x10 };/enum { One = 1 };/' "" 1 \
  "in the table, not in the header: Sixteen = 16"
check_case "header has one more" 's/Big = 0x40000u,/Big = 0x40000u, Bigger = 0x80000,/' "" 1 \
  "in the header, not in the table: Bigger = 0x80000"
check_case "value differs" "" 's/^| 2049 |/| 2051 |/' 1 "Next differs: 2049 in the header, 2051 in the table"
check_case "implicit value counted" "" 's/^| 2049 |/| 2048 |/' 1 "Next differs"
check_case "composed value" "" 's/^| 0x11 |/| 0x10 |/' 1 "Both differs: One | Sixteen in the header, 0x10 in the table"
check_case "name not in backticks" "" 's/`Big`/Big/' 1 "does not give the header name in backticks"
check_case "number cell not one number" "" 's/^| 2050 |/| 2050 or 2051 |/' 1 "is not one decimal or 0x number"
check_case "one name, two values" "" '$a | 3 | `One` | again |' 1 "One is given as 3 here"
check_case "unreadable value" 's/Sum = (Start + 2)/Sum = Offset(2)/' "" 1 "cannot read the value of Sum"
check_case "commented enum read" 's#/\* A block comment: \(.*\) \*/#\1#' "" 1 \
  "in the header, not in the table: Ghost = 9"

[ $failures -eq 0 ] || exit 1
echo "numbers_table_check_test: $count cases"

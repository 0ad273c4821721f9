#!/usr/bin/env bash
# The host numbers of src/host/host_numbers.h and the tables of docs/host-interface.md name the
# same set: every enumerator of the header is a row of the tables with the same value, and every
# row of the tables is an enumerator of the header. A row is an entry when its first cell begins
# with a digit: that cell is its value (decimal or 0x hexadecimal) and its second cell the
# header's name in backticks; anything else there is an error, never a row passed over.
#   numbers_table_check.sh SOURCE
#   numbers_table_check.sh --files HEADER TABLE
set -euo pipefail
if [ "${1:-}" = "--files" ]; then
  header="$2"
  table="$3"
else
  header="$1/src/host/host_numbers.h"
  table="$1/docs/host-interface.md"
fi
for file in "$header" "$table"; do
  [ -r "$file" ] || { echo "numbers_table_check: cannot read $file" >&2; exit 1; }
done

# Both files are read by one awk program (mawk has no strtonum, so hexadecimal is read by hand):
# the header as C (comments dropped, then every enum body split at its commas), the table as
# Markdown rows (an escaped \| is no cell border).
awk -v header="$header" -v table="$table" '
function fail(text) { print "numbers_table_check: " text > "/dev/stderr"; failed = 1 }
function trim(s) { sub(/^[ \t]+/, "", s); sub(/[ \t]+$/, "", s); return s }
function literal(s,    digits, i, v) {
  s = trim(s)
  sub(/[uUlL]+$/, "", s)
  if (s ~ /^[0-9]+$/) return s + 0
  if (s ~ /^0[xX][0-9a-fA-F]+$/) {
    v = 0
    digits = tolower(substr(s, 3))
    for (i = 1; i <= length(digits); i++) v = v * 16 + index("0123456789abcdef", substr(digits, i, 1)) - 1
    return v
  }
  return ""
}
function bitor(a, b,    r, p) {
  r = 0; p = 1
  while (a > 0 || b > 0) {
    if (a % 2 == 1 || b % 2 == 1) r += p
    a = int(a / 2); b = int(b / 2); p *= 2
  }
  return r
}
# A literal, an enumerator named before, or such terms joined by | or +, in parentheses or not.
function evaluate(expr,    terms, ops, n, i, v, t, total) {
  gsub(/[()]/, "", expr)
  expr = trim(expr)
  n = 0; ops[0] = "+"
  while (match(expr, /[|+]/)) {
    terms[++n] = substr(expr, 1, RSTART - 1); ops[n] = substr(expr, RSTART, 1)
    expr = substr(expr, RSTART + 1)
  }
  terms[++n] = expr
  total = 0
  for (i = 1; i <= n; i++) {
    t = trim(terms[i])
    v = literal(t)
    if (v == "" && (t in value)) v = value[t]
    if (v == "") return ""
    total = ops[i - 1] == "|" ? bitor(total, v) : total + v
  }
  return total
}
BEGIN {
  text = ""; incomment = 0
  while ((getline line < header) > 0) {
    if (incomment) { if (sub(/^.*\*\//, "", line)) incomment = 0; else continue }
    gsub(/\/\*([^*]|\*[^\/])*\*\//, " ", line)
    if (sub(/\/\*.*$/, "", line)) incomment = 1
    sub(/\/\/.*$/, "", line)
    text = text " " line
  }
  close(header)
  while (match(text, /enum[ \t]*[A-Za-z_0-9]*[ \t]*(:[^{;]*)?\{[^}]*\}/)) {
    body = substr(text, RSTART, RLENGTH)
    text = substr(text, RSTART + RLENGTH)
    sub(/^[^{]*\{/, "", body); sub(/\}$/, "", body)
    count = split(body, items, ",")
    next_value = 0
    for (i = 1; i <= count; i++) {
      item = trim(items[i])
      if (item == "") continue
      if (index(item, "=")) {
        name = trim(substr(item, 1, index(item, "=") - 1))
        written = trim(substr(item, index(item, "=") + 1))
        v = evaluate(written)
        if (v == "") { fail("cannot read the value of " name " in " header ": " written); continue }
      } else {
        name = item
        v = next_value
        written = v
      }
      if (name !~ /^[A-Za-z_][A-Za-z_0-9]*$/) { fail("cannot read the enumerator \"" item "\" in " header); continue }
      value[name] = v
      inheader[name] = written
      order[++names] = name
      next_value = v + 1
    }
  }
  if (names == 0) fail("no enumerators found in " header)

  rownumber = 0
  while ((getline line < table) > 0) {
    rownumber++
    if (line !~ /^[ \t]*\|/) continue
    gsub(/\\\|/, "\001", line)
    split(line, cells, "|")
    first = trim(cells[2])
    if (first !~ /^[0-9]/) continue
    where = table ":" rownumber
    v = literal(first)
    if (v == "") { fail(where ": the first cell \"" first "\" is not one decimal or 0x number"); continue }
    second = trim(cells[3])
    if (second !~ /^`[A-Za-z_][A-Za-z_0-9]*`$/) { fail(where ": the row of " first " does not give the header name in backticks in its second cell"); continue }
    name = substr(second, 2, length(second) - 2)
    if ((name in documented) && documented[name] != v) {
      fail(where ": " name " is given as " first " here and as " intable[name] " in an earlier row")
      continue
    }
    if (!(name in documented)) roworder[++rows] = name
    documented[name] = v
    intable[name] = first
  }
  close(table)
  if (rows == 0) fail("no rows of numbers found in " table)

  for (i = 1; i <= names; i++) {
    name = order[i]
    if (!(name in documented)) fail("in the header, not in the table: " name " = " inheader[name])
    else if (documented[name] != value[name])
      fail(name " differs: " inheader[name] " in the header, " intable[name] " in the table")
  }
  for (i = 1; i <= rows; i++) {
    name = roworder[i]
    if (!(name in value)) fail("in the table, not in the header: " name " = " intable[name])
  }
  if (failed) exit 1
  print "numbers_table_check: " names " numbers of the header, each in the table with its value (" rows " names in the table)"
}'

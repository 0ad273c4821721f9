#!/usr/bin/env bash
# Writes a text of dist/ (UTF-8, LF) as the user gets it: Shift-JIS (code page 932) with CR LF.
# A character that code page cannot hold fails the build instead of arriving as "?".
#   cp932-crlf.sh IN OUT
set -euo pipefail
in="$1" out="$2"
if grep -q $'\r' "$in"; then
  echo "cp932-crlf.sh: $in holds CR; write it with LF line ends" >&2
  exit 1
fi
if [ -s "$in" ] && [ "$(tail -c 1 "$in" | od -An -c | tr -d ' ')" != '\n' ]; then
  echo "cp932-crlf.sh: $in does not end with a line break" >&2
  exit 1
fi
sed 's/$/\r/' "$in" | iconv -f UTF-8 -t CP932 >"$out.part"
mv "$out.part" "$out"

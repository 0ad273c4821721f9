#!/usr/bin/env bash
# Every message the plug-in shows (its status texts and message boxes, as the sources name
# them) is explained on the help notebook's messages card, so a new message without its
# explanation fails.
#   messages_check.sh SOURCE
set -euo pipefail
source="$1"
help="$source/dist/QiroOrvel.stk"
card="$(awk '/^@$/ { n++ } n && prev == "@" { stamp = $0 } { prev = $0 } n { text[n] = text[n] $0 "\n" }
  END { for (i = 1; i <= n; i++) if (text[i] ~ /^@\n[^\n]*\nメッセージの意味と対処\n/) printf "%s", text[i] }' "$help")"
[ -n "$card" ] || { echo "messages_check: no card メッセージの意味と対処 in $help" >&2; exit 1; }
# Texts declared as messages (const wchar_t ...Text[] = L"..."), status texts written in place
# (ShowStatus(L"...")) and the text argument of message boxes (MessageBoxW(owner, L"...")).
messages="$(grep -rhoE 'const wchar_t [A-Za-z]+Text\[\] = L"[^"]+"|ShowStatus\(L"[^"]+"|MessageBoxW\([^,]+, L"[^"]+"' \
  "$source/src" | sed -E 's/.*L"([^"]+)"$/\1/' | LC_ALL=C sort -u)"
[ -n "$messages" ] || { echo "messages_check: no messages found in $source/src" >&2; exit 1; }
missing=0
count=0
while IFS= read -r message; do
  count=$((count + 1))
  if ! grep -qF "$message" <<<"$card"; then
    echo "messages_check: not explained on the messages card: $message" >&2
    missing=1
  fi
done <<<"$messages"
[ $missing -eq 0 ] || exit 1
echo "messages_check: $count messages explained"

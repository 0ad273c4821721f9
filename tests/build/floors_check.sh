#!/usr/bin/env bash
# The house's floors as src/README.md draws them: a room includes only its own folder and the
# rooms of the floors below it (resources/ from anywhere); no two rooms' files include each
# other in a circle; the registry is reached only from settings/, and the host's messages
# are named only in host/. Usage: floors_check.sh SOURCE
set -uo pipefail
src="$1/src"
[ -d "$src" ] || { echo "floors_check: no folder $src" >&2; exit 2; }

# The floors, from the ground up. A folder under src/ that is not here fails: a new room is
# given its floor here and in src/README.md.
floor_of() {
  case "$1" in
    base) echo 1 ;;
    host) echo 2 ;;
    handover | settings) echo 3 ;;
    cards) echo 4 ;;
    memo | lists) echo 5 ;;
    links) echo 6 ;;
    shelf) echo 7 ;;
    plugin) echo 8 ;;
    resources) echo 0 ;;
    *) echo "" ;;
  esac
}

fail=0
report() {
  echo "floors_check: $*" >&2
  fail=1
}

for dir in "$src"/*/; do
  room="$(basename "$dir")"
  [ -n "$(floor_of "$room")" ] || report "room $room/ has no floor"
done

# Every include of a room's files: "FILE ROOM INCLUDED" lines.
includes="$(cd "$src" && grep -rHoE '^[[:space:]]*#[[:space:]]*include[[:space:]]+"[^"]+"' --include='*.h' --include='*.cpp' . |
  sed -E 's|^\./([^:]+):.*"([^"]+)"$|\1 \2|')"

while read -r file included; do
  [ -n "$file" ] || continue
  room="${file%%/*}"
  [ "$room" = resources ] && continue
  case "$included" in
    */*) target="${included%%/*}" ;;
    *) continue ;; # a file of the same folder
  esac
  [ "$target" = "$room" ] && continue
  [ "$target" = resources ] && continue
  mine="$(floor_of "$room")"
  theirs="$(floor_of "$target")"
  if [ -z "$theirs" ]; then
    report "$file includes $included: no room $target/"
  elif [ "$theirs" -ge "$mine" ]; then
    report "$file (floor $mine) includes $included (floor $theirs): includes go down only"
  fi
done <<<"$includes"

# Circles between the files of the plug-in: a file's header and its .cpp are one unit; a unit
# depends on the units whose headers it includes.
unit_of() {
  local f="${1%.*}"
  echo "$f"
}
edges="$(while read -r file included; do
  [ -n "$file" ] || continue
  case "$included" in
    */*) ;;
    *) included="$(dirname "$file")/$included" ;;
  esac
  from="$(unit_of "$file")"
  to="$(unit_of "$included")"
  [ "$from" != "$to" ] && [ -e "$src/$included" ] && echo "$from $to"
done <<<"$includes" | sort -u)"
circle="$(printf '%s\n' "$edges" | awk '
  NF == 2 { out[$1] = out[$1] " " $2; nodes[$1] = 1; nodes[$2] = 1 }
  function visit(n,    k, parts, i, m, found) {
    state[n] = 1
    stack[++depth] = n
    k = split(out[n], parts, " ")
    for (i = 1; i <= k; i++) {
      m = parts[i]
      if (state[m] == 1) {
        found = m
        line = ""
        for (j = depth; j >= 1; j--) { line = stack[j] (line == "" ? "" : " -> " line); if (stack[j] == m) break }
        print line " -> " m
        return 1
      }
      if (state[m] == 0 && visit(m)) return 1
    }
    state[n] = 2
    depth--
    return 0
  }
  END { for (n in nodes) if (state[n] == 0 && visit(n)) exit }')"
[ -z "$circle" ] || report "a circle of includes: $circle"

# The registry only from settings/ (the store opens and closes its key at every access).
registry="$(cd "$src" && grep -rnE '\bReg(Open|Create|Close|Query|Set|Delete|Enum)[A-Za-z]*[[:space:]]*\(' --include='*.h' --include='*.cpp' . |
  grep -v '^\./settings/' || true)"
[ -z "$registry" ] || report "the registry reached outside settings/:
$registry"

# The host's message numbers are named only in host/ (host_editor.cpp sends them all).
names="$(sed -n '/^enum HostMessage/,/^};/p' "$src/host/host_numbers.h" | grep -oE '\bMsg[A-Za-z]+\b' | sort -u | paste -sd'|')"
if [ -n "$names" ]; then
  messages="$(cd "$src" && grep -rnwE "$names" --include='*.h' --include='*.cpp' . | grep -v '^\./host/' || true)"
  [ -z "$messages" ] || report "host messages named outside host/:
$messages"
else
  report "no host messages found in host/host_numbers.h"
fi

[ $fail -eq 0 ] || exit 1
echo "floors_check: every include goes down, no circle, registry in settings/, host messages in host/"

#!/usr/bin/env bash
# The release archive as a user installs it: made by cmake/package.sh from the two builds,
# unpacked into a fresh folder, its DLL of this build's bitness loaded by this build's stand-in
# from the unpacked folder with an empty settings key; the base folder chosen in the settings
# dialog with the own shortcuts on, the help notebook and the templates copied there, the help
# command opening the notebook in a new host, whose card list lists its cards, whose first
# index line F9 follows and whose new card takes the templates.
#   install_check.sh SOURCE BUILD X86-BUILD X64-BUILD x86|x64
set -euo pipefail
source="$1" build="$2" x86="$3" x64="$4" arch="$5"
work="$build/tmp/install-$arch-$$"
rm -rf "$work"
mkdir -p "$work"
trap 'rm -rf "$work"' EXIT
fail() { echo "install_check: $*" >&2; exit 1; }
win() { echo "Z:$(echo "$1" | sed 's|/|\\|g')"; }
utf8() { iconv -f CP932 -t UTF-8 "$1" | tr -d '\r'; }

zip="$("$source/cmake/package.sh" "$work/archive" "$x86" "$x64")"
mkdir "$work/unpacked"
(cd "$work/unpacked" && cmake -E tar xf "$zip")
listing="$(cd "$work/unpacked" && find . -type f | LC_ALL=C sort | tr '\n' ' ')"
want="./QiroOrvel.stk ./body.template ./title.template ./x64/QiroOrvel.dll ./x86/QiroOrvel.dll ./お読みください.txt "
[ "$listing" = "$want" ] || fail "the archive holds: $listing; wanted: $want"
for text in QiroOrvel.stk title.template body.template お読みください.txt; do
  file="$work/unpacked/$text"
  iconv -f CP932 -t UTF-16LE "$file" >/dev/null || fail "$text is not Shift-JIS"
  # CR LF line ends only: as many CR as LF, and each LF behind a CR.
  lf=$(tr -cd '\n' <"$file" | wc -c)
  crlf=$(grep -c $'\r$' "$file" || true)
  [ "$lf" -gt 0 ] && [ "$lf" -eq "$crlf" ] && [ "$(tr -cd '\r' <"$file" | wc -c)" -eq "$lf" ] ||
    fail "$text has line ends other than CR LF"
done
cmp -s "$work/unpacked/$arch/QiroOrvel.dll" "$build/QiroOrvel.dll" || fail "$arch/QiroOrvel.dll is not this build's"

dll="$work/unpacked/$arch/QiroOrvel.dll"
# Name and version from the unpacked DLL; the archive's name carries the same version.
about="$("$build/wine-run.sh" "$build/hostsim.exe" --plugin "$(win "$dll")" --about </dev/null | tr -d '\r')"
[[ "$about" =~ ^メモツール\ Ver\ ([0-9]+)\.([0-9])([0-9])\  ]] || fail "the DLL reports: $about"
version="${BASH_REMATCH[1]}.${BASH_REMATCH[2]}.${BASH_REMATCH[3]}"
[ "$(basename "$zip")" = "QiroOrvel-$version-win32.zip" ] || fail "archive $(basename "$zip") for version $version"

base="$work/ベース フォルダ"
mkdir "$base"
cp "$work/unpacked/QiroOrvel.stk" "$work/unpacked/title.template" "$work/unpacked/body.template" "$base/"

q() { printf '"%s"' "$(echo "$1" | sed 's|\\|\\\\|g')"; }
cat >"$work/child.txt" <<EOF
menu 40021
dlg dump $(q "$(win "$work/list")")
dlg key Esc
caret 6 3
key F9
dump $(q "$(win "$work/jump")")
caret 0 0
menu 40023
dump $(q "$(win "$work/help")")
quit
EOF
cat >"$work/script.txt" <<EOF
reg clear
menu 40036
dlg dump $(q "$(win "$work/settings")")
dlg set 1004 $(q "$(win "$base")")
dlg click 1007
dlg click 1
menu 40044
wait-children 60
dump $(q "$(win "$work/editor")")
quit
EOF
HOSTSIM_CHILD_SCRIPT="$(win "$work/child.txt")" "$build/wine-run.sh" "$build/hostsim.exe" \
  --plugin "$(win "$dll")" --clock "2025/06/07 08:09:10" --script "$(win "$work/script.txt")" \
  </dev/null >"$work/hostsim.log" 2>&1 || fail "hostsim ended with $? ($(cat "$work/hostsim.log"))"

value() { grep "^$2=" "$1/state.txt" | head -n 1 | cut -d= -f2-; }
for dir in editor help jump list settings; do
  [ -f "$work/$dir/state.txt" ] || fail "no dump $dir"
done
# A fresh installation: the settings dialog opened with an empty folder box.
grep -qx 'control=1004|Edit||-' "$work/settings/dialog.txt" || fail "the folder box was not empty: $(grep '^control=1004' "$work/settings/dialog.txt")"
[ "$(value "$work/editor" plugin)" = "$(win "$dll")" ] || fail "the stand-in loaded $(value "$work/editor" plugin)"
grep -qxF "reg=BaseDir|sz|$(win "$base")" "$work/editor/state.txt" || fail "BaseDir not stored: $(grep '^reg=' "$work/editor/state.txt")"
[ -z "$(value "$work/editor" box)" ] || fail "a message box: $(value "$work/editor" box)"
[ "$(value "$work/editor" wait-children)" = done ] || fail "the help's host did not finish"
[ -z "$(value "$work/editor" error)$(value "$work/help" error)" ] || fail "script errors: $(value "$work/editor" error) $(value "$work/help" error)"
[ "$(value "$work/help" path)" = "$(win "$base")\\QiroOrvel.stk" ] || fail "the help command opened $(value "$work/help" path)"
[ "$(value "$work/help" plugin)" = "$(win "$dll")" ] || fail "the help's host loaded $(value "$work/help" plugin)"

# The card list of the help: one row per card, its stamp and its title (the line of its "@"
# kept for the jump below).
expected="$(utf8 "$base/QiroOrvel.stk" | awk '
  { line[NR - 1] = $0 }
  END { n = 0; for (i = 0; i + 2 < NR; i++) if (line[i] == "@") printf "1000|%d|%s|%s|%d\n", n++, line[i + 1], line[i + 2], i }')"
rows="$(grep '^row=' "$work/list/dialog.txt" | sed 's/^row=//; s/|[^|]*$//')"
# The list is a virtual one and keeps no line per row ("-"); the jump below reaches a card's.
shown="$(echo "$expected" | sed 's/|[^|]*$/|-/')"
[ -n "$expected" ] && [ "$rows" = "$shown" ] || fail "the card list shows:
$rows
wanted:
$shown"
cards=$(echo "$expected" | wc -l)
grep -qxF "caption=Card: ${cards}枚 QiroOrvel.stk" "$work/list/dialog.txt" || fail "card list title: $(grep '^caption=' "$work/list/dialog.txt")"

# The own shortcuts switched on in the settings: F9 on the contents' first index line (line 6)
# leads to the title line of the second card.
second_title=$(( $(echo "$expected" | sed -n 2p | awk -F'|' '{ print $NF }') + 2 ))
[ "$(value "$work/jump" caret.logical)" = "$second_title,0" ] || fail "F9 on the first index line left the caret at $(value "$work/jump" caret.logical), not $second_title,0"
grep -qx 'reg=IsDefaultOn|dword|1' "$work/editor/state.txt" || fail "the own shortcuts were not stored"

# A new card at the top takes the templates: "@", the stamp, title.template, body.template.
{ printf '@\n2025/06/07(08:09:10)\n'; utf8 "$base/title.template"; utf8 "$base/body.template"; echo @; } >"$work/want-top"
tr -d '\r' <"$work/help/text.utf8" | head -n "$(wc -l <"$work/want-top")" >"$work/top"
cmp -s "$work/top" "$work/want-top" || fail "the new card reads:
$(cat "$work/top")
wanted:
$(cat "$work/want-top")"
echo "install_check: $arch: $(basename "$zip") unpacked, $version loaded from it, help opened with $cards cards"

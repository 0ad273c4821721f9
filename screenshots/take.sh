#!/usr/bin/env bash
# Takes the README's pictures: runs screenshot_tour.exe under Xvfb in a second Wine prefix that
# keeps the X11 driver, inside a Wine virtual desktop (Xvfb has no window manager, so Wine draws
# the frames and captions itself), with Japanese fonts from fonts-ipafont-gothic standing in for
# the Windows ones. Each window the tour announces is cut out of the screen into docs/images/.
# Called by `./build.sh screenshots` after the build.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${QIRO_BUILD_DIR:-$top/build}"
images="$top/docs/images"

need=()
command -v xvfb-run >/dev/null 2>&1 || need+=(xvfb)
command -v xauth >/dev/null 2>&1 || need+=(xauth)
command -v import >/dev/null 2>&1 || need+=(imagemagick)
[ -d /usr/share/fonts/opentype/ipafont-gothic ] || need+=(fonts-ipafont-gothic)
if [ ${#need[@]} -gt 0 ]; then
  echo "screenshots: installing ${need[*]}"
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${need[@]}" >/dev/null
fi

export WINEPREFIX="$build/wineprefix-shots" WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
[ -d "$build/locale/ja_JP.UTF-8" ] && export LOCPATH="$build/locale"
wine_ja() { env LC_ALL=ja_JP.UTF-8 wine "$@" </dev/null; }

signal="$build/shots"
rm -rf "$signal"
mkdir -p "$signal" "$images"

# Everything inside one X server: the prefix is made there too, so Wine keeps its X11 driver.
xvfb-run -a -s "-screen 0 800x600x24" bash -s "$top" "$build" "$signal" "$images" <<'INNER'
set -euo pipefail
top="$1" build="$2" signal="$3" images="$4"
wine_ja() { env LC_ALL=ja_JP.UTF-8 wine "$@" </dev/null; }
if [ ! -f "$WINEPREFIX/.qiro-shots-ready" ]; then
  wineboot_log="$build/wineboot-shots.log"
  env LC_ALL=ja_JP.UTF-8 wineboot -i </dev/null >"$wineboot_log" 2>&1 || true
  # The dialogs ask for "ＭＳ Ｐゴシック"; captions and menus use the system's UI fonts. With
  # only the dialog font replaced, captions come out as boxes.
  for font in "ＭＳ Ｐゴシック" "ＭＳ ゴシック" "ＭＳ ＵＩ Gothic" "MS UI Gothic" "Tahoma" \
              "MS Shell Dlg" "MS Shell Dlg 2" "Segoe UI"; do
    wine_ja reg add 'HKCU\Software\Wine\Fonts\Replacements' /v "$font" /d IPAPGothic /f >/dev/null 2>&1
  done
  # Caption buttons are drawn with Marlett; a prefix that does not list it draws letters.
  marlett=""
  for f in /usr/share/wine/fonts/marlett.ttf /usr/lib/wine/fonts/marlett.ttf; do
    [ -f "$f" ] && { marlett="$f"; break; }
  done
  if [ -n "$marlett" ]; then
    wineserver -w || true
    cp "$marlett" "$WINEPREFIX/drive_c/windows/Fonts/marlett.ttf"
    wine_ja reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\Fonts' \
      /v "Marlett (TrueType)" /d marlett.ttf /f >/dev/null 2>&1
  fi
  wineserver -w || true
  touch "$WINEPREFIX/.qiro-shots-ready"
fi

# Z:\ is the Unix root, so the tour's signal folder is the same folder on both sides.
winsignal="Z:$(echo "$signal" | sed 's|/|\\|g')"
winplugin="Z:$(echo "$build/QiroOrvel.dll" | sed 's|/|\\|g')"
wine_ja explorer /desktop=shots,800x600 "$build/screenshot_tour.exe" "$winplugin" "$winsignal" \
  >"$build/shots-tour.log" 2>&1 &
tour=$!

# The virtual desktop is the one X window at the top left of the screen; Windows' screen
# coordinates of an announced window are its pixels there.
for _ in $(seq 1 1200); do
  for ready in "$signal"/*.ready; do
    [ -e "$ready" ] || continue
    name="$(basename "$ready" .ready)"
    [ -e "$signal/$name.done" ] && continue
    read -r left topy right bottom <"$ready"
    [ "$left" -lt 0 ] && left=0
    [ "$topy" -lt 0 ] && topy=0
    import -window root -crop "$((right - left))x$((bottom - topy))+$left+$topy" +repage \
      "$images/$name.png"
    echo "screenshots: $images/$name.png"
    touch "$signal/$name.done"
  done
  [ -e "$signal/skipped.txt" ] && break
  kill -0 "$tour" 2>/dev/null || break
  sleep 0.25
done
wait "$tour" || true
wineserver -k || true
INNER

if [ -s "$signal/skipped.txt" ]; then
  echo "screenshots: no window opened for: $(tr '\n' ' ' <"$signal/skipped.txt")"
fi

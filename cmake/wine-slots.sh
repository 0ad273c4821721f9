#!/usr/bin/env bash
# Test slots: more Wine prefixes beside a build's own (BUILD/slots/ID), each with a server of its
# own. The hand-over blocks (with their record), the stand-in's mailslots, the clipboard,
# the focus and the settings key are one per server, so tests run side by side only in
# different slots (ctest hands each test one: see wine-run.sh and test.sh).
#
#   wine-slots.sh make BUILD ID...   makes each slot anew from BUILD/wineprefix, warms its server
#   wine-slots.sh warm BUILD ID...   starts and warms the server of a made slot
#   wine-slots.sh stop BUILD         stops the server of every slot of BUILD
#
# A slot is the build's prefix with the files that Wine maps but never writes (programs,
# libraries, fonts, code page tables: 97% of its bytes) hard-linked, and every other file (the
# registry, .ini files, the user's folders) copied: about 10 MB, and a second with the warm-up.
set -euo pipefail
unset WINESERVER WINELOADER WINEDLLPATH # this system's Wine, whatever the caller's shell says
what="$1"
build="$(cd "$2" && pwd)"
shift 2
base="$build/wineprefix"
slots="$build/slots"

stop_slot() {
  [ -d "$1" ] || return 0
  WINEPREFIX="$1" wineserver -k >/dev/null 2>&1 || true
  # A server that was killed may still hold its prefix for a moment.
  WINEPREFIX="$1" wineserver -w >/dev/null 2>&1 || true
}

# The server stays up between tests until stopped (test.sh stops it) and is started with no
# pipes attached, so that Wine's helper processes hold none of ctest's; the slot keeper keeps
# the desktop open between tests (cmake/slot_keeper.cpp).
warm_slot() {
  local slot="$1" arch
  arch="$(sed -n 's/^#arch=//p' "$slot/system.reg" | head -1)"
  (
    export WINEPREFIX="$slot" WINEARCH="${arch:-win32}" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
    [ -d "$build/locale/ja_JP.UTF-8" ] && export LOCPATH="$build/locale"
    wineserver -p </dev/null >/dev/null 2>&1 || true
    local wine=(wine) # the loader of the slot's kind, as in wine-run.sh
    if [ "$WINEARCH" = win64 ] && [ -x /usr/lib/wine/wine64 ]; then
      wine=(setarch "$(uname -m)" -R /usr/lib/wine/wine64)
    fi
    if [ -f "$build/slot_keeper.exe" ]; then
      env LC_ALL=ja_JP.UTF-8 "${wine[@]}" "$build/slot_keeper.exe" </dev/null >/dev/null 2>&1 || true
    else
      env LC_ALL=ja_JP.UTF-8 "${wine[@]}" cmd /c exit </dev/null >/dev/null 2>&1 || true
    fi
  )
}

make_slot() {
  local id="$1" slot="$slots/$1"
  stop_slot "$slot"
  rm -rf "$slot" "$slot.part"
  cp -al "$base" "$slot.part"
  # Everything that is not a mapped image gets a file of its own, so that no write in the slot
  # (the registry saved, an .ini rewritten in place) reaches the build's prefix or another slot.
  find "$slot.part" -type f ! \( -iname '*.dll' -o -iname '*.exe' -o -iname '*.drv' -o -iname '*.sys' \
      -o -iname '*.nls' -o -iname '*.ocx' -o -iname '*.cpl' -o -iname '*.acm' -o -iname '*.tlb' \
      -o -iname '*.vxd' -o -iname '*.ax' -o -iname '*.com' -o -iname '*.ds' -o -iname '*.mod' \
      -o -iname '*.ttf' -o -iname '*.ttc' -o -iname '*.fon' \) -print0 |
    while IFS= read -r -d '' f; do
      cp -p "$f" "$f.own" && mv -f "$f.own" "$f"
    done
  mv "$slot.part" "$slot"
  warm_slot "$slot"
  echo "$id" >"$slot/.qiro-slot"
}

case "$what" in
  make)
    [ -f "$base/.qiro-ready" ] || { echo "wine-slots.sh: $base is not made (./build.sh)" >&2; exit 1; }
    mkdir -p "$slots"
    pids=()
    for id in "$@"; do
      case "$id" in '' | *[!0-9]*) echo "wine-slots.sh: bad slot id '$id'" >&2; exit 2 ;; esac
      make_slot "$id" &
      pids+=($!)
    done
    rc=0
    for pid in "${pids[@]}"; do wait "$pid" || rc=1; done
    exit $rc
    ;;
  warm)
    # A slot whose server had stopped (wine-run.sh).
    for id in "$@"; do warm_slot "$slots/$id"; done
    ;;
  stop)
    [ -d "$slots" ] || exit 0
    for slot in "$slots"/*/; do
      [ -d "$slot" ] && stop_slot "${slot%/}" &
    done
    wait
    ;;
  *)
    echo "usage: wine-slots.sh make BUILD ID... | warm BUILD ID... | stop BUILD" >&2
    exit 2
    ;;
esac

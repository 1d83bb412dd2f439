#!/usr/bin/env bash
# Takes the window's pictures on Windows: the installer of the build
# (scripts/windows/build.sh) installed silently into a fresh Wine prefix,
# the installed tabrix.exe run under a virtual X server (Xvfb) with the
# ANSI code page 1252:
#   docs/screenshot-windows.png            the installed tabrix.exe given
#                                          samples/ids, then F5
#   docs/screenshot-windows-sheet-view.png the sheet view that a double click
#                                          on a finding of that check opens
#   docs/screenshot-windows-export.png     the installed tabrix.exe's
#                                          导出 › 导出31单CCSDS和载荷源包信息 on a
#                                          copy of samples/ids in a folder
#                                          with Chinese characters
# Windows' own fonts are not there: the prefix gets Debian's WenQuanYi Micro
# Hei in their place (fonts-wqy-microhei), for these pictures only; nothing
# of it is shipped. The prefix stays in build-windows/wine-screenshot.
# usage: scripts/windows/screenshot.sh [OUTPUT_FOLDER]
set -euo pipefail
cd "$(dirname "$0")/../.."
source scripts/windows/common.sh
root=$PWD
out=$(realpath -m "${1:-$root/docs}")
build=${TABRIX_WINDOWS_BUILD:-build-windows}

bash scripts/windows/build.sh
export TABRIX_WINDOWS_PREFIX
TABRIX_WINDOWS_PREFIX=$(bash scripts/windows/deps.sh)
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
# Wine takes the ANSI code page from the locale.
export LANG=C.UTF-8 LC_ALL=C.UTF-8
unset WINEPATH QT_PLUGIN_PATH QT_QPA_PLATFORM

tmp=$(mktemp -d /tmp/tabrix-windows.XXXXXX)
display=:$((90 + RANDOM % 100))
xvfb="" program=""
cleanup() {
  [ -n "$program" ] && kill "$program" 2>/dev/null || true
  "$tabrix_wineserver" -k 2>/dev/null || true
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
  rm -rf "$tmp"
}
trap cleanup EXIT

# --- a fresh prefix, the program installed, the font ----------------------
export WINEPREFIX=$root/$build/wine-screenshot
"$tabrix_wineserver" -k 2>/dev/null || true
rm -rf "$WINEPREFIX"
# The server ends a second after the last program, so that waiting for it
# (the installer's registry entries written) is short.
export TABRIX_WINE_LINGER=1
tabrix_wine_env
acp=$(tabrix_ansi_code_page "$tmp")
[ "$acp" = 1252 ] || { echo "Wine runs with ANSI code page $acp, not 1252" >&2; exit 1; }
# Wine's services, started with the first program, keep its standard streams
# until the server ends: they get none of the script's.
"$tabrix_wine" "$(tabrix_windows_path "$build/Tabrix-$version-Setup.exe")" /S </dev/null >/dev/null 2>&1
"$tabrix_wineserver" -w
installed='C:\Program Files\Tabrix'
[ -e "$WINEPREFIX/drive_c/Program Files/Tabrix/tabrix.exe" ] || { echo "the installer installed no tabrix.exe" >&2; exit 1; }

font=/usr/share/fonts/truetype/wqy/wqy-microhei.ttc
face='WenQuanYi Micro Hei'
cp "$font" "$WINEPREFIX/drive_c/windows/Fonts/"
windows_nt='HKLM\Software\Microsoft\Windows NT\CurrentVersion'
"$tabrix_wine" reg add "$windows_nt\\Fonts" /v "$face & $face Mono (TrueType)" /d "$(basename "$font")" /f >/dev/null 2>&1
# The faces Windows programs ask for by name (Qt's default font comes from
# the system's message font) all mean the CJK font.
for name in 'MS Shell Dlg' 'MS Shell Dlg 2' Tahoma 'Segoe UI' 'Microsoft YaHei' SimSun; do
  "$tabrix_wine" reg add "$windows_nt\\FontSubstitutes" /v "$name" /d "$face" /f >/dev/null 2>&1
done
"$tabrix_wineserver" -w

# --- the virtual screen -----------------------------------------------------
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
export DISPLAY=$display
sleep 1
mkdir -p "$out" "$tmp/work"

# start_installed ARGS...: the installed tabrix.exe, from a folder of its own
# with nothing but its own folder to find DLLs in, until stop_program.
start_installed() {
  (cd "$tmp/work" && exec "$tabrix_wine" "$installed\\tabrix.exe" "$@") >/dev/null 2>&1 &
  program=$!
}
stop_program() {
  kill "$program" 2>/dev/null || true
  wait "$program" 2>/dev/null || true
  program=""
  # The Windows process ends with the Wine server.
  "$tabrix_wineserver" -k 2>/dev/null || true
  sleep 1
}

# The visible top-level window whose title matches $1, within 60 s.
window_named() {
  local id
  for _ in $(seq 1 60); do
    id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1 || true)
    [ -n "$id" ] && { echo "$id"; return; }
    sleep 1
  done
  echo "no window '$1' showed" >&2
  return 1
}

# settled_picture WINDOW PICTURE WHAT: the window's picture once it has
# stopped changing (two pictures a second apart differ in no more pixels
# than the text cursor's blink), within 120 s.
settled_picture() {
  local window=$1 picture=$2 what=$3 previous=$tmp/previous.png current=$tmp/current.png changed
  import -window "$window" "$previous"
  for _ in $(seq 1 120); do
    sleep 1
    import -window "$window" "$current"
    changed=$(compare -metric AE "$previous" "$current" null: 2>&1 || true)
    if [ "${changed%% *}" -lt 100 ] 2>/dev/null; then
      mv "$current" "$out/$picture"
      return
    fi
    mv "$current" "$previous"
  done
  echo "$what kept changing" >&2
  return 1
}

samples=$(tabrix_windows_path samples/ids)

# 1. The installed program, given the sample folder, then F5.
start_installed "$samples"
window=$(window_named '^Tabrix$')
sleep 3
xdotool windowfocus --sync "$window" key F5
sleep 3
settled_picture "$window" screenshot-windows.png "the sample folder's check"

# 2. A double click on a finding of that check: the line of form 31's
# parameter TM0102/17-17/1, whose 路号 does not follow the one before
# (the check's lines end in view, so the line stands where the picture
# above shows it).
xdotool mousemove --window "$window" 150 131 click --repeat 2 --delay 100 1
settled_picture "$(window_named '查看表单$')" screenshot-windows-sheet-view.png "the sheet view"
stop_program

# 3. An export of the installed program into a folder with Chinese
# characters and a space, which code page 1252 cannot spell: the 导出
# menu's first entry, reached from the keyboard (Alt, then the fifth menu).
chinese="$tmp/接口数据单 样例"
cp -r samples/ids "$chinese"
start_installed "$(tabrix_windows_path "$chinese")"
window=$(window_named '^Tabrix$')
sleep 3
xdotool windowfocus --sync "$window" key alt
xdotool key Right Right Right Right Down Return
sleep 3
settled_picture "$window" screenshot-windows-export.png "the export"
stop_program
ls "$chinese"/*CCSDS*.xlsx >/dev/null 2>&1 || { echo "the export wrote no CCSDS workbook into $chinese" >&2; exit 1; }

echo "saved $out/screenshot-windows.png, $out/screenshot-windows-sheet-view.png and" \
  "$out/screenshot-windows-export.png"

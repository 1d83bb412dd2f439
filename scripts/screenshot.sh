#!/usr/bin/env bash
# Installs the programs into a temporary folder and takes four pictures under
# a virtual X server, both started from a folder of their own (so nothing
# is found relative to the repository):
#   docs/screenshot.png         the installed tabrix checking samples/ids (F5)
#   docs/screenshot-colours.png a line in every colour that report lines use
#   docs/screenshot-sheet-view.png the sheet view opened from a finding of the
#                               sample folder's check
#   docs/screenshot-diff.png    samples/ids compared with a newer version of it
#                               (tests/fixtures/diff_versions.py), the tool tip of
#                               a moved record's line showing both places
#   docs/screenshot-filter.png  the sample folder's findings filtered by a text
#                               (Ctrl+F), the first shown one selected (F8)
#   docs/screenshot-recent.png  文件 › 最近打开 after choosing a few folders and
#                               workbooks
# usage: scripts/screenshot.sh [OUTPUT_FOLDER]
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
out=${1:-$root/docs}
build=${BUILD_DIR:-build}
bash scripts/build_programs.sh "$build" tabrix tabrix-check tabrix-screenshot-driver

tmp=$(mktemp -d)
prefix=$tmp/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null
# A home of its own: the installed program keeps its settings in the user's
# folders.
mkdir -p "$tmp/home" "$tmp/work"
export HOME=$tmp/home XDG_CONFIG_HOME=$tmp/home/.config XDG_CACHE_HOME=$tmp/home/.cache
export XDG_RUNTIME_DIR=$tmp/runtime && mkdir -m 700 -p "$XDG_RUNTIME_DIR"
display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 841x595x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
program=""
cleanup() {
  [ -n "$program" ] && kill "$program" 2>/dev/null || true
  kill "$xvfb" 2>/dev/null || true
  rm -rf "$tmp"
}
trap cleanup EXIT
export DISPLAY=$display QT_QPA_PLATFORM=xcb
sleep 1
mkdir -p "$out"

# 1. The installed program, given the sample folder, then F5.
(cd "$tmp/work" && exec "$prefix/bin/tabrix" "$root/samples/ids") &
program=$!
window=$(xdotool search --sync --onlyvisible --name '^Tabrix$' | head -1)
sleep 1
xdotool windowfocus --sync "$window" key F5
sleep 6 # the sample folder's check and its lines
import -window root "$out/screenshot.png"
kill "$program"; wait "$program" 2>/dev/null || true; program=""

# shoot_driver PICTURE TENTHS WHAT [ARGS...]: starts the screenshot driver
# with ARGS, waits up to TENTHS tenths of a second for it to say it is
# ready, takes the picture and stops the driver; WHAT names what did not
# show otherwise.
shoot_driver() {
  local picture=$1 tenths=$2 what=$3
  shift 3
  rm -f "$tmp/ready"
  (cd "$tmp/work" && exec "$root/$build/bin/tabrix-screenshot-driver" "$tmp/ready" "$@") &
  program=$!
  for _ in $(seq 1 "$tenths"); do
    [ -e "$tmp/ready" ] && break
    sleep 0.1
  done
  [ -e "$tmp/ready" ] || { echo "$what did not show" >&2; exit 1; }
  import -window root "$out/$picture"
  kill "$program"; wait "$program" 2>/dev/null || true; program=""
}

# 2. Every colour of the report lines on the pane.
shoot_driver screenshot-colours.png 100 "the window's lines"

# 3. The sheet view at a finding of the sample folder.
shoot_driver screenshot-sheet-view.png 300 "the sheet view" "$root/samples/ids"

# 4. The sample folder compared with a newer version of it.
/usr/bin/python3 tests/fixtures/diff_versions.py "$tmp"
shoot_driver screenshot-diff.png 300 "the comparison" "$root/samples/ids" "$tmp/diff/new"

# 5. The findings that hold a text, through the filter bar.
shoot_driver screenshot-filter.png 300 "the filter bar" --filter "$root/samples/ids" "包代号"

# 6. The folders and workbooks chosen lately.
mkdir -p "$tmp/ids-v1" "$tmp/ids-v2"
shoot_driver screenshot-recent.png 100 "the 最近打开 menu" --recent "$tmp/ids-v1" "$tmp/diff/new" \
  "$root/samples/ids/31单_XX载荷遥测源包参数.xls" "$tmp/ids-v2" "$root/samples/ids"
echo "saved $out/screenshot.png, $out/screenshot-colours.png, $out/screenshot-sheet-view.png," \
  "$out/screenshot-diff.png, $out/screenshot-filter.png and $out/screenshot-recent.png"

#!/usr/bin/env bash
# Pictures of accepted findings, from a copy of the sample folder whose
# form-30 and form-31 findings are accepted (tabrix-check --accept):
#   docs/screenshot-report.png    the folder's findings report (--report) as
#                                 LibreOffice prints it (the sheet 问题列表,
#                                 landscape, one page wide)
#   docs/screenshot-accepted.png  the installed window under a virtual X
#                                 server after F5: accepted lines dimmed and
#                                 marked, the status bar's counts
# usage: scripts/screenshot_findings.sh [OUTPUT_FOLDER]
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
out=${1:-$root/docs}
build=${BUILD_DIR:-build}
bash scripts/build_programs.sh "$build" tabrix tabrix-check

tmp=$(mktemp -d)
program=""
xvfb=""
cleanup() {
  [ -n "$program" ] && kill "$program" 2>/dev/null || true
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
  rm -rf "$tmp"
}
trap cleanup EXIT
cp -r samples/ids "$tmp/ids"
for form in 30单_XX载荷数据包格式.xls 31单_XX载荷遥测源包参数.xls; do
  "$build/bin/tabrix-check" --accept --reason 专家确认 "$tmp/ids/$form" >/dev/null
done
"$build/bin/tabrix-check" --report "$tmp/report.xlsx" "$tmp/ids" >/dev/null
soffice -env:UserInstallation="file://$tmp/profile" --headless --convert-to pdf --outdir "$tmp" \
  "$tmp/report.xlsx" >/dev/null 2>&1
# Page 1 is the counts sheet, page 2 the findings.
pdftoppm -r 150 -f 2 -l 2 -png "$tmp/report.pdf" "$tmp/page"
convert "$tmp"/page-*2.png -trim -bordercolor white -border 20 "$out/screenshot-report.png"

# The window, installed into a prefix of its own and started from another
# folder with a home of its own, checks the folder (F5); the run ends with
# the form-31 findings, which are accepted.
prefix=$tmp/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null
mkdir -p "$tmp/home" "$tmp/work"
export HOME=$tmp/home XDG_CONFIG_HOME=$tmp/home/.config XDG_CACHE_HOME=$tmp/home/.cache
export XDG_RUNTIME_DIR=$tmp/runtime && mkdir -m 700 -p "$XDG_RUNTIME_DIR"
display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 1000x640x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
export DISPLAY=$display QT_QPA_PLATFORM=xcb
sleep 1
(cd "$tmp/work" && exec "$prefix/bin/tabrix" "$tmp/ids") &
program=$!
window=$(xdotool search --sync --onlyvisible --name '^Tabrix$' | head -1)
sleep 1
xdotool windowsize --sync "$window" 1000 640
xdotool windowfocus --sync "$window" key F5
sleep 6 # the check and its lines
import -window root "$out/screenshot-accepted.png"
echo "saved $out/screenshot-report.png and $out/screenshot-accepted.png"

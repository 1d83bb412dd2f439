#!/usr/bin/env bash
# The findings report of the sample folder as LibreOffice shows it: one
# workbook's findings accepted, the report written with --report, printed
# by LibreOffice (the sheet 问题列表, landscape, one page wide) and drawn as
# docs/screenshot-report.png.
# usage: scripts/screenshot_report.sh [OUTPUT_FOLDER]
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
out=${1:-$root/docs}
build=${BUILD_DIR:-build}
bash scripts/setup.sh
if [ ! -f "$build/build.ninja" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
fi
cmake --build "$build" --target tabrix-check

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cp -r samples/ids "$tmp/ids"
"$build/bin/tabrix-check" --accept --reason 专家确认 "$tmp/ids/30单_XX载荷数据包格式.xls" >/dev/null
"$build/bin/tabrix-check" --report "$tmp/report.xlsx" "$tmp/ids" >/dev/null
soffice -env:UserInstallation="file://$tmp/profile" --headless --convert-to pdf --outdir "$tmp" \
  "$tmp/report.xlsx" >/dev/null 2>&1
# Page 1 is the counts sheet, page 2 the findings.
pdftoppm -r 150 -f 2 -l 2 -png "$tmp/report.pdf" "$tmp/page"
convert "$tmp"/page-*2.png -trim -bordercolor white -border 20 "$out/screenshot-report.png"
echo "$out/screenshot-report.png"

#!/usr/bin/env bash
# Starts the window under a virtual X server, checks the sample folder and
# saves a picture of the screen: docs/screenshot.png (or the path given).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
out=${1:-$root/docs/screenshot.png}
build=${BUILD_DIR:-build}
bash scripts/setup.sh
if [ ! -f "$build/build.ninja" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
fi
cmake --build "$build" --target tabrix-screenshot-driver

# A working folder of its own: the window writes conf/settings.json there
# and finds its pictures through the link.
work=$(mktemp -d)
ln -s "$root/resources" "$work/resources"
display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 841x595x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
cleanup() { kill "$driver" "$xvfb" 2>/dev/null || true; rm -rf "$work"; }
driver=""
trap cleanup EXIT
sleep 1
(cd "$work" && DISPLAY=$display QT_QPA_PLATFORM=xcb "$root/$build/bin/tabrix-screenshot-driver" \
    "$root/samples/ids" "$work/ready") &
driver=$!
for _ in $(seq 1 300); do
  [ -e "$work/ready" ] && break
  sleep 0.1
done
[ -e "$work/ready" ] || { echo "the window did not finish its check" >&2; exit 1; }
mkdir -p "$(dirname "$out")"
DISPLAY=$display import -window root "$out"
echo "saved $out"

#!/usr/bin/env bash
# Sets up and builds the named targets in a release build folder, configuring
# it first where it has not been: the common start of the picture scripts.
# usage: scripts/build_programs.sh BUILD_FOLDER TARGET...
set -euo pipefail
cd "$(dirname "$0")/.."
build=$1
shift
bash scripts/setup.sh
if [ ! -f "$build/build.ninja" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
fi
cmake --build "$build" --target "$@"

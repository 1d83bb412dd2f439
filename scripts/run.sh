#!/usr/bin/env bash
# Sets up, builds and checks the sample IDS folder with the command-line checker.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build build --target tabrix-check
build/bin/tabrix-check "$@" samples/ids

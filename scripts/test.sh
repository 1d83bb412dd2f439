#!/usr/bin/env bash
# Sets up, builds and runs every test: once in a normal build, once in a build
# with AddressSanitizer and UndefinedBehaviorSanitizer; then runs each fuzz
# target for a short, bounded time (FUZZ_SECONDS, 60 by default); last builds
# the Windows programs and runs every test program under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."

# Disk: a run from a fresh clone leaves about 1.8 GB in its build folders
# and takes about 2.5 GB at its most, while the update hand-over's Wine
# prefix is there (measured; asked for with a margin). Build folders
# already there count towards it.
need_mb=3500
have_mb=0
for folder in build build-sanitize build-fuzz build-windows build-windows-next; do
  if [ -d "$folder" ]; then have_mb=$((have_mb + $(du -sm "$folder" | cut -f1))); fi
done
free_mb=$(df -Pm . | awk 'NR == 2 { print $4 }')
echo "Disk: a whole run needs about $need_mb MB in $PWD; $free_mb MB free, $have_mb MB in its build folders"
if ((free_mb + have_mb < need_mb)); then
  echo "Not enough free disk: $((need_mb - have_mb)) MB needed, $free_mb MB free. Nothing was built." >&2
  exit 1
fi

bash scripts/setup.sh
jobs=$(nproc)

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs"

cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTABRIX_SANITIZE=ON >/dev/null
cmake --build build-sanitize -j "$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-sanitize --output-on-failure -j "$jobs"

if command -v clang++ >/dev/null 2>&1; then
  cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
    -DTABRIX_FUZZ=ON -DBUILD_TESTING=OFF >/dev/null
  cmake --build build-fuzz -j "$jobs" --target fuzz_workbook fuzz_formula fuzz_check_run
  for target in fuzz_workbook fuzz_formula fuzz_check_run; do
    echo "Fuzzing $target for ${FUZZ_SECONDS:-60} s"
    bash scripts/fuzz.sh "$target" "${FUZZ_SECONDS:-60}" 2>build-fuzz/$target.log \
      || { tail -n 60 build-fuzz/$target.log; exit 1; }
    grep -E '^(Done|stat::number_of_executed_units)' build-fuzz/$target.log || true
  done
else
  echo "Fuzzing skipped: clang++ is not installed (bash scripts/setup.sh installs clang)"
fi

# The Windows programs: cross-built with MinGW-w64 and tested under Wine
# (scripts/windows/test.sh; the libraries are built once and cached).
bash scripts/windows/test.sh

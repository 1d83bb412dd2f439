#!/usr/bin/env bash
# Runs one libFuzzer target of the fuzzing build (build-fuzz) for a bounded
# time. The committed seeds (fuzz/corpus/NAME) are copied into a working
# corpus under build-fuzz/corpus/NAME, which grows from run to run; inputs
# that crash or time out are kept as build-fuzz/artifacts/NAME-*.
#
# usage: scripts/fuzz.sh TARGET SECONDS [more libFuzzer options]
#   TARGET   fuzz_workbook, fuzz_formula or fuzz_check_run
#   SECONDS  how long to run (-max_total_time)
# Exits non-zero when the target found a crash, a leak or a timeout.
set -euo pipefail
cd "$(dirname "$0")/.."
target=$1
seconds=$2
shift 2
name=${target#fuzz_}
work=build-fuzz/corpus/$name
mkdir -p "$work" build-fuzz/artifacts
cp -n fuzz/corpus/"$name"/* "$work"/ 2>/dev/null || true

# Workbooks need room; formula texts stay short. An edit script of a whole
# check run takes about 16 to 56 bytes per cell edit: 32 KB reach every cell
# of the largest sample sheet (371 cells). Its runs are slow (about 50 a
# second), at which libFuzzer's length control would keep inputs under 200
# bytes for minutes, so it is off and inputs may be that long from the start.
len_control=()
case $name in
  workbook) max_len=65536 ;;
  check_run) max_len=32768; len_control=(-len_control=0) ;;
  *) max_len=4096 ;;
esac

ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1} UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1} \
  build-fuzz/bin/"$target" "$work" \
  -max_total_time="$seconds" -timeout=30 -rss_limit_mb=2560 -max_len="$max_len" "${len_control[@]}" \
  -artifact_prefix=build-fuzz/artifacts/"$name"- -print_final_stats=1 "$@"

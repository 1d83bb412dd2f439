#!/bin/sh
# Times a version comparison, `tabrix-check --diff OLD NEW`, against one full
# check run of OLD (`tabrix-check --raw OLD`), best of RUNS each, and prints
# both with their peak memory (/usr/bin/time -v) and the ratio.
#
# usage: bench/compare_diff.sh OLD NEW [BUILD_DIR] [RUNS]
#   OLD, NEW   two IDS folders, e.g. written by bench/make_big_folder.py
#              with the same COPIES, NEW with EDITS
#   BUILD_DIR  Release build tree holding bin/tabrix-check (default: build-rel)
#   RUNS       runs of each, the best is shown (default: 5)
set -eu
old=${1:?usage: compare_diff.sh OLD NEW [BUILD_DIR] [RUNS]}
new=${2:?usage: compare_diff.sh OLD NEW [BUILD_DIR] [RUNS]}
build=${3:-build-rel}
runs=${4:-5}
bin="$build/bin/tabrix-check"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# best COMMAND...: the best clock time of RUNS runs, with that run's peak
# memory and processor time: "seconds peak_kB cpu_seconds".
best() {
    i=0
    while [ "$i" -lt "$runs" ]; do
        /usr/bin/time -v -o "$tmp/time" "$@" >"$tmp/out" || true
        awk -F': ' '/Elapsed \(wall clock\)/ {n = split($2, p, ":"); s = 0; for (i = 1; i <= n; i++) s = s * 60 + p[i]}
                    /Maximum resident set size/ {kb = $2}
                    /User time \(seconds\)|System time \(seconds\)/ {cpu += $2}
                    END {printf "%s %s %s\n", s, kb, cpu}' "$tmp/time"
        i=$((i + 1))
    done | sort -n | head -1
}

check=$(best "$bin" --raw "$old")
compare=$(best "$bin" --diff "$old" "$new")
differences=$("$bin" --json --diff "$old" "$new" | wc -l || true)
echo "$check" "$compare" "$differences" | awk '{
    printf "full check of OLD:  %6.2f s  peak %4d MB  cpu %5.2f s\n", $1, $2 / 1024, $3
    printf "--diff OLD NEW:     %6.2f s  peak %4d MB  cpu %5.2f s  (%d differences)\n", $4, $5 / 1024, $6, $7
    printf "comparison / check: %.2f\n", $4 / $1
}'

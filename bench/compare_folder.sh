#!/bin/sh
# Times a whole check run, `tabrix-check --raw PATH` (or `--dump` of one
# workbook), against Debian's pandas merely reading the same workbooks once
# (read_excel, engine xlrd, every sheet, no header), and prints both with
# their peak memory (/usr/bin/time -v) and the speed ratio.
#
# usage: bench/compare_folder.sh PATH [BUILD_DIR] [RUNS] [MODE]
#   PATH       an IDS folder, e.g. one written by bench/make_big_folder.py,
#              or one workbook
#   BUILD_DIR  Release build tree holding bin/tabrix-check (default: build-rel)
#   RUNS       runs of tabrix-check, the best is shown; pandas runs once
#              (default: 3)
#   MODE       check (default): a whole check run; dump: `--dump` of the
#              workbook PATH
set -eu
folder=${1:?usage: compare_folder.sh PATH [BUILD_DIR] [RUNS] [MODE]}
build=${2:-build-rel}
runs=${3:-3}
mode=${4:-check}
case "$mode" in
    check) what="--raw" ;;
    dump) what="--dump" ;;
    *) echo "MODE is check or dump" >&2; exit 2 ;;
esac
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# timed OUTFILE COMMAND...: runs COMMAND with its output in OUTFILE and
# prints "seconds peak_kB cpu_seconds" from /usr/bin/time -v (cpu: user and
# system time, which a shared machine disturbs less than the clock).
timed() {
    out=$1
    shift
    /usr/bin/time -v -o "$tmp/time" "$@" >"$out" || true
    awk -F': ' '/Elapsed \(wall clock\)/ {n = split($2, p, ":"); s = 0; for (i = 1; i <= n; i++) s = s * 60 + p[i]}
                /Maximum resident set size/ {kb = $2}
                /User time \(seconds\)|System time \(seconds\)/ {cpu += $2}
                END {printf "%s %s %s\n", s, kb, cpu}' "$tmp/time"
}

best_s=""
best_cpu=""
best_kb=0
i=0
while [ "$i" -lt "$runs" ]; do
    set -- $(timed "$tmp/report" "$build/bin/tabrix-check" $what "$folder")
    if [ -z "$best_s" ] || awk "BEGIN {exit !($1 < $best_s)}"; then best_s=$1; fi
    if [ -z "$best_cpu" ] || awk "BEGIN {exit !($3 < $best_cpu)}"; then best_cpu=$3; fi
    if [ "$2" -gt "$best_kb" ]; then best_kb=$2; fi
    i=$((i + 1))
done
lines=$(grep -c . "$tmp/report" || true)

cat >"$tmp/read.py" <<'PY'
import glob, os, sys
import xlrd
# Debian 12 ships xlrd 1.2.0, which pandas refuses by version number only
# (it asks for 2.0.1); the reading functions pandas calls are the same, so
# the version check is passed over for this measurement.
if xlrd.__version__ < "2":
    xlrd.__version__ = xlrd.__VERSION__ = "2.0.1"
import pandas
paths = [sys.argv[1]] if os.path.isfile(sys.argv[1]) else sorted(glob.glob(os.path.join(sys.argv[1], "*.xls")))
for path in paths:
    pandas.read_excel(path, engine="xlrd", sheet_name=None, header=None)
PY
set -- $(timed /dev/null /usr/bin/python3 "$tmp/read.py" "$folder")
pandas_s=$1
pandas_kb=$2
pandas_cpu=$3

/usr/bin/python3 - "$folder" "$best_s" "$best_kb" "$pandas_s" "$pandas_kb" "$lines" "$runs" "$best_cpu" "$pandas_cpu" "$what" <<'PY'
import glob, os, sys
folder, t, t_kb, p, p_kb, lines, runs, t_cpu, p_cpu = sys.argv[1:10]
t, p, t_cpu, p_cpu = float(t), float(p), float(t_cpu), float(p_cpu)
files = [folder] if os.path.isfile(folder) else glob.glob(os.path.join(folder, "*.xls"))
size = sum(os.path.getsize(f) for f in files) / 1e6
print("%s (%d workbooks, %.1f MB)" % (folder, len(files), size))
print("%-50s %9s %9s %10s" % ("", "time", "cpu", "peak RSS"))
print("%-50s %7.2f s %7.2f s %7.0f MB" % ("pandas read_excel (xlrd), reading only", p, p_cpu, int(p_kb) / 1024))
print("%-50s %7.2f s %7.2f s %7.0f MB" % ("tabrix-check %s (best of %s)" % (sys.argv[10], runs), t, t_cpu,
                                         int(t_kb) / 1024))
print("report lines: %s" % lines)
print("ratio: %.0fx by time, %.0fx by cpu" % (p / t if t > 0 else float("inf"), p_cpu / t_cpu if t_cpu > 0 else float("inf")))
PY

#!/bin/sh
# Times a whole check run, `tabrix-check --raw PATH` (or `--dump` of one
# workbook), against Debian's pandas merely reading the same workbooks once
# (read_excel, engine xlrd, every sheet, no header), and prints both with
# their peak memory and the speed ratio.
#
# usage: bench/compare_folder.sh PATH [BUILD_DIR] [RUNS] [MODE] [BEFORE_DIR]
#   PATH       an IDS folder, e.g. one written by bench/make_big_folder.py,
#              or one workbook
#   BUILD_DIR  Release build tree holding bin/tabrix-check (default: build-rel)
#   RUNS       runs of tabrix-check, the best time and the lowest and highest
#              peak memory are shown; pandas runs once (default: 3)
#   MODE       check (default): a whole check run; dump: `--dump` of the
#              workbook PATH
#   BEFORE_DIR a second build tree (the previous release, say), run in turn
#              with BUILD_DIR and shown beside it
set -eu
folder=${1:?usage: compare_folder.sh PATH [BUILD_DIR] [RUNS] [MODE] [BEFORE_DIR]}
build=${2:-build-rel}
runs=${3:-3}
mode=${4:-check}
before=${5:-}
case "$mode" in
    check) what="--raw" ;;
    dump) what="--dump" ;;
    *) echo "MODE is check or dump" >&2; exit 2 ;;
esac
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# timed OUTFILE COMMAND...: runs COMMAND with its output in OUTFILE and
# prints "seconds peak_kB cpu_seconds": the clock to the microsecond and the
# kernel's own accounting of the finished process (wait4: peak resident
# memory, user and system time, which a shared machine disturbs less than
# the clock). /usr/bin/time shows the clock only to 10 ms, too coarse for a
# run of some tens of milliseconds.
timed() {
    /usr/bin/python3 -c '
import os, sys, time
out = os.open(sys.argv[1], os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644)
start = time.perf_counter()
pid = os.posix_spawn(sys.argv[2], sys.argv[2:], os.environ, file_actions=[(os.POSIX_SPAWN_DUP2, out, 1)])
_, status, usage = os.wait4(pid, 0)
seconds = time.perf_counter() - start
print("%.6f %d %.6f" % (seconds, usage.ru_maxrss, usage.ru_utime + usage.ru_stime))
' "$@"
}

# Keeps the best time and processor time and the lowest and highest peak
# of each build's runs, in "$tmp/best.N": seconds cpu low_kB high_kB.
record() {
    n=$1
    shift
    if [ -f "$tmp/best.$n" ]; then
        set -- "$@" $(cat "$tmp/best.$n")
        awk -v s="$1" -v kb="$2" -v cpu="$3" -v bs="$4" -v bcpu="$5" -v lo="$6" -v hi="$7" 'BEGIN {
            printf "%s %s %s %s\n", (s < bs ? s : bs), (cpu < bcpu ? cpu : bcpu), (kb < lo ? kb : lo), (kb > hi ? kb : hi)
        }' >"$tmp/best.$n"
    else
        echo "$1 $3 $2 $2" >"$tmp/best.$n"
    fi
}

i=0
while [ "$i" -lt "$runs" ]; do
    record 0 $(timed "$tmp/report" "$build/bin/tabrix-check" $what "$folder")
    if [ -n "$before" ]; then
        record 1 $(timed /dev/null "$before/bin/tabrix-check" $what "$folder")
    fi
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
pandas="$1 $3 $2 $2"
before_best=none
[ -n "$before" ] && before_best=$(tr ' ' ',' <"$tmp/best.1")

/usr/bin/python3 - "$folder" "$pandas" "$(cat "$tmp/best.0")" "$before_best" "$lines" "$runs" "$what" <<'PY'
import glob, os, sys
folder, pandas, now, before, lines, runs, what = sys.argv[1:8]
def figures(text):
    s, cpu, lo, hi = (float(x) for x in text.replace(",", " ").split())
    return s, cpu, lo / 1024, hi / 1024
files = [folder] if os.path.isfile(folder) else glob.glob(os.path.join(folder, "*.xls"))
size = sum(os.path.getsize(f) for f in files)
print("%s (%d workbooks, %.1f MB = %.1f MiB)" % (folder, len(files), size / 1e6, size / 2**20))
print("%-50s %9s %9s %17s %8s" % ("", "time", "cpu", "peak RSS", "x data"))
def row(name, text):
    s, cpu, lo, hi = figures(text)
    peak = "%.0f MiB" % lo if lo == hi else "%.0f-%.0f MiB" % (lo, hi)
    print("%-50s %7.3f s %7.3f s %17s %7.2fx" % (name, s, cpu, peak, hi * 2**20 / size))
    return s, cpu
p, p_cpu = row("pandas read_excel (xlrd), reading only", pandas)
t, t_cpu = row("tabrix-check %s (best of %s)" % (what, runs), now)
if before != "none":
    row("the build before, tabrix-check %s (best of %s)" % (what, runs), before)
print("report lines: %s" % lines)
print("ratio: %.0fx by time, %.0fx by cpu" % (p / t if t > 0 else float("inf"), p_cpu / t_cpu if t_cpu > 0 else float("inf")))
PY

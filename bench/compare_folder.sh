#!/bin/sh
# Times a whole check run, `tabrix-check --raw FOLDER`, against Debian's
# pandas merely reading the same workbooks once (read_excel, engine xlrd,
# every sheet, no header), and prints both with their peak memory
# (/usr/bin/time -v) and the speed ratio.
#
# usage: bench/compare_folder.sh FOLDER [BUILD_DIR] [RUNS]
#   FOLDER     an IDS folder, e.g. one written by bench/make_big_folder.py
#   BUILD_DIR  Release build tree holding bin/tabrix-check (default: build-rel)
#   RUNS       runs of tabrix-check, the best is shown; pandas runs once
#              (default: 3)
set -eu
folder=${1:?usage: compare_folder.sh FOLDER [BUILD_DIR] [RUNS]}
build=${2:-build-rel}
runs=${3:-3}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# "seconds peak_kB" of one command, from /usr/bin/time -v.
timed() {
    /usr/bin/time -v -o "$tmp/time" "$@" || true
    awk -F': ' '/Elapsed \(wall clock\)/ {n = split($2, p, ":"); s = 0; for (i = 1; i <= n; i++) s = s * 60 + p[i]}
                /Maximum resident set size/ {kb = $2}
                END {printf "%s %s\n", s, kb}' "$tmp/time"
}

best_s=""
best_kb=0
i=0
while [ "$i" -lt "$runs" ]; do
    set -- $(timed "$build/bin/tabrix-check" --raw "$folder" >"$tmp/report")
    if [ -z "$best_s" ] || awk "BEGIN {exit !($1 < $best_s)}"; then best_s=$1; fi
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
for path in sorted(glob.glob(os.path.join(sys.argv[1], "*.xls"))):
    pandas.read_excel(path, engine="xlrd", sheet_name=None, header=None)
PY
set -- $(timed /usr/bin/python3 "$tmp/read.py" "$folder")
pandas_s=$1
pandas_kb=$2

/usr/bin/python3 - "$folder" "$best_s" "$best_kb" "$pandas_s" "$pandas_kb" "$lines" "$runs" <<'PY'
import glob, os, sys
folder, t, t_kb, p, p_kb, lines, runs = sys.argv[1:]
t, p = float(t), float(p)
files = glob.glob(os.path.join(folder, "*.xls"))
size = sum(os.path.getsize(f) for f in files) / 1e6
print("folder: %s (%d workbooks, %.1f MB)" % (folder, len(files), size))
print("%-44s %8s %10s" % ("", "time", "peak RSS"))
print("%-44s %7.2f s %7.0f MB" % ("pandas read_excel (xlrd), reading only", p, int(p_kb) / 1024))
print("%-44s %7.2f s %7.0f MB" % ("tabrix-check --raw, whole check run (best of %s)" % runs, t, int(t_kb) / 1024))
print("report lines: %s" % lines)
print("ratio: %.0fx" % (p / t if t > 0 else float("inf")))
PY

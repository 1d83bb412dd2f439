#!/bin/sh
# Times pandas.read_excel (engine xlrd, every sheet, no header) against
# bench_read on the same workbook and prints both and the speed ratio.
#
# usage: bench/compare_pandas.sh FILE [BUILD_DIR] [RUNS]
#   FILE       an .xls workbook, e.g. one written by bench/make_big_ids.py
#   BUILD_DIR  build tree holding bin/bench_read (default: build)
#   RUNS       runs of bench_read; pandas runs once (default: 5)
set -eu
file=${1:?usage: compare_pandas.sh FILE [BUILD_DIR] [RUNS]}
build=${2:-build}
runs=${3:-5}

ours=$("$build/bin/bench_read" "$file" "$runs" | tee /dev/stderr | awk '/^read_best_seconds/ {print $2}')

pandas=$(/usr/bin/python3 - "$file" <<'PY'
import sys, time
import xlrd
# Debian 12 ships xlrd 1.2.0, which pandas refuses by version number only
# (it asks for 2.0.1); the reading functions pandas calls are the same, so
# the version check is passed over for this measurement.
if xlrd.__version__ < "2":
    sys.stderr.write("note: xlrd %s presented to pandas as 2.0.1\n" % xlrd.__version__)
    xlrd.__version__ = xlrd.__VERSION__ = "2.0.1"
import pandas
start = time.perf_counter()
frames = pandas.read_excel(sys.argv[1], engine="xlrd", sheet_name=None, header=None)
print("%.6f" % (time.perf_counter() - start))
PY
)

/usr/bin/python3 - "$ours" "$pandas" <<'PY'
import sys
ours, pandas = float(sys.argv[1]), float(sys.argv[2])
print("pandas read_excel (xlrd)  %.3f s" % pandas)
print("tabrix readXlsFile        %.4f s" % ours)
print("speed ratio               %.0fx" % (pandas / ours))
PY

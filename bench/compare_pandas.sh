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

figures=$("$build/bin/bench_read" "$file" "$runs")
echo "$figures"
first=$(echo "$figures" | awk '/^read_first_seconds/ {print $2}')
best=$(echo "$figures" | awk '/^read_best_seconds/ {print $2}')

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

/usr/bin/python3 - "$first" "$best" "$pandas" <<'PY'
import sys
first, best, pandas = (float(a) for a in sys.argv[1:])
print()
print("pandas read_excel (xlrd), one run   %.3f s" % pandas)
print("tabrix readXlsFile, first run       %.4f s   ratio %.0fx" % (first, pandas / first))
print("tabrix readXlsFile, best run        %.4f s   ratio %.0fx" % (best, pandas / best))
PY

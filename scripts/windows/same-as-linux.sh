#!/usr/bin/env bash
# Shows that the Windows programs write what the Linux ones write: runs the
# Linux tabrix-check and the Windows tabrix-check.exe (under Wine, with the
# ANSI code page 1252) on the sample folder and on a copy of it in a folder
# with Chinese characters and spaces in its name, and compares their
# standard output byte for byte once the Windows path spelling (Z:\…,
# backslashes, also as JSON escapes) is written the Linux way: --raw,
# --json, the plain output, --dump, --show (table and JSON) and --diff
# (text and JSON, also on the tests' two versions of a folder, so the
# LINUX_BUILD's fixtures must be written). Then all three exports run under
# Wine into the Chinese folder, and the written workbooks are read back with
# openpyxl and compared with those of the Linux program; last, an export
# whose temporary files must go to a TMP folder with Chinese characters.
#
# usage: scripts/windows/same-as-linux.sh LINUX_BUILD WINDOWS_BUILD
# Exit status 0 when everything agrees; every difference is shown.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/common.sh"
linux_build=$(realpath "$1")
windows_build=$(realpath "$2")
source_dir=$tabrix_source_dir
linux=$linux_build/bin/tabrix-check
windows=$windows_build/bin/tabrix-check.exe

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chinese="$work/接口数据单 样例"
cp -r "$source_dir/samples/ids" "$chinese"
cp "$chinese/31单_XX载荷遥测源包参数.xls" "$chinese/31单 副本（修改）.xls"

# Under code page 1252, which cannot hold a Chinese character.
export LANG=C.UTF-8 LC_ALL=C.UTF-8
run_windows() { "$here/wine-run.sh" "$windows" "$@"; }
acp=$(tabrix_ansi_code_page "$work")
[ "$acp" = 1252 ] || { echo "Wine runs with ANSI code page $acp, not 1252" >&2; exit 1; }
echo "Wine's ANSI code page: $acp"

failures=0

# Standard input, written by the Windows program, to standard output in
# Linux spelling: every path under $work or the sample folder in slashes.
cat > "$work/spelling.py" <<'PY'
import re, sys
data = sys.stdin.buffer.read().decode("utf-8")
for root in sys.argv[1:]:
    win = "Z:" + root.replace("/", "\\")
    esc = win.replace("\\", "\\\\")
    # A path under the root: the root, then name characters and separators.
    for spelled, sep in ((esc, "\\\\"), (win, "\\")):
        pattern = re.escape(spelled) + r"((?:" + re.escape(sep) + r"[^\\/'\"<>\n]*)*)"
        data = re.sub(pattern, lambda m: root + m.group(1).replace(sep, "/"), data)
sys.stdout.buffer.write(data.encode("utf-8"))
PY
linux_spelling() { /usr/bin/python3 "$work/spelling.py" "$work" "$source_dir/samples/ids" "$linux_build/fixtures"; }

same() { # what, then the arguments of both programs
  local what=$1; shift
  local status_linux=0 status_windows=0
  "$linux" "$@" > "$work/linux.out" 2>/dev/null || status_linux=$?
  run_windows "$@" > "$work/windows.raw" 2>/dev/null || status_windows=$?
  linux_spelling < "$work/windows.raw" > "$work/windows.out"
  if cmp -s "$work/linux.out" "$work/windows.out" && [ "$status_linux" = "$status_windows" ]; then
    echo "same: $what ($(wc -c < "$work/linux.out") bytes, exit $status_linux)"
  else
    echo "DIFFERENT: $what (exit $status_linux on Linux, $status_windows under Wine)"
    diff <(od -c "$work/linux.out") <(od -c "$work/windows.out") | head -20 || true
    failures=$((failures + 1))
  fi
}

for folder in "$source_dir/samples/ids" "$chinese"; do
  same "--raw $folder" --raw "$folder"
  same "--json $folder" --json "$folder"
  same "plain $folder" "$folder"
  same "--raw one workbook in $folder" --raw "$folder/27.2单_XX载荷指令事件.xls"
  same "--dump in $folder" --dump "$folder/31单_XX载荷遥测源包参数.xls"
  same "--show --cell in $folder" --show "$folder/31单_XX载荷遥测源包参数.xls" --sheet "接口数据单31" --cell F8
  same "--json --show --row in $folder" --json --show "$folder/31单_XX载荷遥测源包参数.xls" --sheet "接口数据单31" --row 3
done
same "--diff, no difference" --diff "$source_dir/samples/ids" "$chinese"
# Two versions with differences (the tests' fixtures, tests/fixtures/diff_versions.py).
same "--diff" --diff "$linux_build/fixtures/diff/old" "$linux_build/fixtures/diff/new"
same "--json --diff" --json --diff "$linux_build/fixtures/diff/old" "$linux_build/fixtures/diff/new"

# The exports: the Linux program into one copy, the Windows one into the
# Chinese folder; the workbooks must read back the same.
linux_copy="$work/linux-exports"
cp -r "$source_dir/samples/ids" "$linux_copy"
for kind in ccsds:31单_XX载荷遥测源包参数.xls page31:31单_XX载荷遥测源包参数.xls page27:; do
  "$linux" --raw --export "${kind%%:*}" "$linux_copy/${kind#*:}" > /dev/null
  if ! run_windows --raw --export "${kind%%:*}" "$chinese/${kind#*:}" > "$work/export.out" 2>&1; then
    echo "DIFFERENT: export ${kind%%:*} failed under Wine:"; cat "$work/export.out"
    failures=$((failures + 1))
  fi
done
read_back() { # folder: every export's rows, by label, without the time stamps
  python3 - "$1" "$source_dir/tests/support/read_xlsx.py" <<'PY'
import glob, json, os, re, subprocess, sys
folder, reader = sys.argv[1:]
files = sorted(glob.glob(os.path.join(folder, "*.xlsx")))
out = json.loads(subprocess.run(["/usr/bin/python3", reader] + files, check=True, capture_output=True).stdout)
for f in out:
    f["file"] = re.sub(r"-\d{8}-\d{6}\.\d{6}\.xlsx$", "", os.path.basename(f["file"]))
print(json.dumps(sorted(out, key=lambda f: f["file"]), ensure_ascii=False, indent=1))
PY
}
read_back "$linux_copy" > "$work/linux.exports"
read_back "$chinese" > "$work/windows.exports"
count=$(grep -c '"file"' "$work/windows.exports" || true)
if [ "$count" = 4 ] && cmp -s "$work/linux.exports" "$work/windows.exports"; then
  echo "same: the 4 export workbooks of the 3 exports, written under code page 1252 into '$(basename "$chinese")'"
else
  echo "DIFFERENT: export workbooks ($count of 4 under Wine)"
  diff "$work/linux.exports" "$work/windows.exports" | head -20 || true
  failures=$((failures + 1))
fi

# The xlsx writer assembles a workbook in temporary files under TMP (TEMP),
# else in the working folder. A TMP with Chinese characters under code page
# 1252 (a Chinese user name) must serve: the export runs from a working
# folder where nothing can be written (/proc), so that only TMP can hold
# them. Wine sets TMP from its own settings, hence the variables are set
# inside the Windows side, by cmd.
tmp_folder="$work/临时 文件夹"
mkdir -p "$tmp_folder" "$work/tmp-export"
cp "$source_dir/samples/ids/31单_XX载荷遥测源包参数.xls" "$work/tmp-export/"
tmp_windows=$(tabrix_windows_path "$tmp_folder")
# Each word of cmd's line is one argument: Wine quotes those with spaces, and
# cmd takes set "NAME=value with spaces" so.
if (cd /proc && "$here/wine-run.sh" cmd /c set "TMP=$tmp_windows" '&&' set "TEMP=$tmp_windows" '&&' \
      "$(tabrix_windows_path "$windows")" --raw --export ccsds \
      "$(tabrix_windows_path "$work/tmp-export/31单_XX载荷遥测源包参数.xls")") >"$work/tmp-export.out" 2>&1 &&
    [ "$(find "$work/tmp-export" -name '*.xlsx' | wc -l)" = 2 ]; then
  echo "same: the CCSDS export under Wine with TMP '$(basename "$tmp_folder")' under code page 1252"
else
  echo "DIFFERENT: the CCSDS export under Wine with TMP '$(basename "$tmp_folder")' failed:"
  cat "$work/tmp-export.out"
  failures=$((failures + 1))
fi

[ "$failures" = 0 ] && echo "The Windows programs write what the Linux ones write." || echo "$failures difference(s)"
[ "$failures" = 0 ]

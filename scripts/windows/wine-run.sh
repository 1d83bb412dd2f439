#!/usr/bin/env bash
# Runs a Windows program of the build under Wine, with no display needed.
# It is CMake's CMAKE_CROSSCOMPILING_EMULATOR, so ctest runs every test
# program through it. The program finds Qt, its plugins and the other DLLs
# in the dependency cache (TABRIX_WINDOWS_PREFIX, by default the cache of
# the current recipe).
set -euo pipefail
source "$(dirname "$0")/common.sh"

cache=${TABRIX_WINDOWS_PREFIX:-$(tabrix_windows_cache)}
tabrix_wine_env
path=
for dir in $(tabrix_dll_dirs "$cache"); do
  path+="${path:+;}$(tabrix_windows_path "$dir")"
done
export WINEPATH="$path${WINEPATH:+;$WINEPATH}"
export QT_PLUGIN_PATH=${QT_PLUGIN_PATH:-$(tabrix_windows_path "$cache/qt/plugins")}
# Wine keeps the Unix side's QT_* variables from Windows programs (they
# would be the Linux Qt's) and passes WINEQT_* on as QT_*: the variables
# meant for the program reach it so, the platform (offscreen) among them.
for name in QT_PLUGIN_PATH QT_QPA_PLATFORM; do
  [ -n "${!name:-}" ] && export "WINE$name=${!name}"
done
# Processes that Wine starts for the program, such as the console server of
# a console program it starts and kills, can outlive it and keep the
# standard output and error they inherited open: whoever reads them through
# a pipe (ctest) would wait for those processes too. So, unless they are a
# terminal, the program writes into files, which are passed on once it has
# ended (or this script is stopped).
[ -t 1 ] && exec "$tabrix_wine" "$@"
streams=$(mktemp -d)
pass_on() {
  cat "$streams/out" 2>/dev/null || true
  cat "$streams/err" >&2 2>/dev/null || true
  rm -rf "$streams"
}
trap pass_on EXIT
status=0
"$tabrix_wine" "$@" >"$streams/out" 2>"$streams/err" || status=$?
exit "$status"

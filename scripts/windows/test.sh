#!/usr/bin/env bash
# Builds the Windows programs (scripts/windows/build.sh) and tests them under
# Wine, headless: every test program through ctest (window tests on Qt's
# offscreen platform), the sample folder's --raw output of the programs in
# dist/ against the committed expectation, the output and the exports of
# tabrix-check.exe against the Linux program's (scripts/windows/same-as-linux.sh),
# the installer installed, run and uninstalled silently in a fresh Wine
# prefix, and the update hand-over from the installed version to one numbered
# higher (scripts/windows/update-handover.sh).
# The Linux build (TABRIX_LINUX_BUILD, build by default; scripts/test.sh has
# built it) gives the programs compared with and the update server.
set -euo pipefail
cd "$(dirname "$0")/../.."
source scripts/windows/common.sh
build=${TABRIX_WINDOWS_BUILD:-build-windows}
linux_build=${TABRIX_LINUX_BUILD:-build}

bash scripts/windows/build.sh
[ -e "$linux_build/CMakeCache.txt" ] ||
  cmake -S . -B "$linux_build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$linux_build" -j "$(nproc)" --target tabrix-check tabrix_update_server tabrix_fixtures \
  tabrix_test_certificates >/dev/null
export TABRIX_WINDOWS_PREFIX
TABRIX_WINDOWS_PREFIX=$(bash scripts/windows/deps.sh)
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")

fresh_wine_prefix() {
  "$tabrix_wineserver" -k 2>/dev/null || true
  export WINEPREFIX=$PWD/$build/$1
  rm -rf "$WINEPREFIX"
  tabrix_wine_env
}

# --- every test program ------------------------------------------------------
# Test programs whose Windows side is not finished yet: they are built, and
# run on Linux above, but not yet under Wine. Named here and printed, so that
# none is forgotten.
not_yet_under_wine=()
fresh_wine_prefix wine-tests
exclude=()
if ((${#not_yet_under_wine[@]})); then
  echo "Not yet run under Wine: ${not_yet_under_wine[*]}"
  exclude=(-E "^($(IFS='|'; echo "${not_yet_under_wine[*]}"))\$")
fi
# A program under Wine has been seen, once in many runs on a loaded machine,
# to end without an exit status that Wine passes on: a failed test program
# runs once more, and fails the run only if it fails again.
QT_QPA_PLATFORM=offscreen ctest --test-dir "$build" --output-on-failure -j "$(nproc)" --timeout 600 \
  --repeat until-pass:2 "${exclude[@]}"

# --- the sample folder, byte for byte apart from the path spelling ----------
# $1: the Windows path of a tabrix-check.exe that must run without help
# (no WINEPATH, no QT_PLUGIN_PATH): only what its folder holds.
check_sample_folder() {
  local program=$1 out=$build/sample_ids.raw.windows.txt
  local folder
  folder=$(tabrix_windows_path samples/ids)
  env -u WINEPATH -u QT_PLUGIN_PATH "$tabrix_wine" "$program" --raw "$folder" >"$out"
  /usr/bin/python3 - "$folder" "$out" tests/expected/sample_ids.raw.txt <<'EOF'
import sys
folder, actual_file, expected_file = sys.argv[1:]
slashed = lambda text: text.replace(b"\\", b"/")
actual = slashed(open(actual_file, "rb").read()).replace(slashed(folder.encode()), b"{SAMPLES}")
expected = open(expected_file, "rb").read()
if actual != expected:
    a, e = actual.split(b"\n"), expected.split(b"\n")
    line = next(i for i in range(max(len(a), len(e))) if a[i:i + 1] != e[i:i + 1])
    print(f"{actual_file}: line {line + 1} differs from {expected_file}")
    print("expected:", e[line:line + 1])
    print("actual:  ", a[line:line + 1])
    sys.exit(1)
EOF
  echo "Sample folder under Wine ($program): the committed --raw output, byte for byte"
}
check_sample_folder "$(tabrix_windows_path "$build/dist/tabrix-check.exe")"

# --- the Linux program's output and exports, byte for byte ------------------
bash scripts/windows/same-as-linux.sh "$linux_build" "$build"
tabrix_remove_wine_prefix

# --- the installer, in a fresh prefix -----------------------------------------
# The uninstaller runs from a copy of itself and returns at once: the test
# waits for Wine's server to end, soon after the last program.
export TABRIX_WINE_LINGER=1
fresh_wine_prefix wine-install
installed='C:\Program Files\Tabrix'
installed_unix=$WINEPREFIX/drive_c/Program\ Files/Tabrix
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Tabrix'
registry_value() { "$tabrix_wine" reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' | awk -v v="$2" '$1 == v { print $NF }'; }
fail() { echo "Installer test: $*" >&2; exit 1; }

"$tabrix_wine" "$(tabrix_windows_path "$build/Tabrix-$version-Setup.exe")" /S
"$tabrix_wineserver" -w
[ -e "$installed_unix/tabrix.exe" ] || fail "no tabrix.exe in $installed"
[ -e "$installed_unix/uninstall.exe" ] || fail "no uninstaller in $installed"
[ -e "$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Tabrix.lnk" ] ||
  fail "no Start menu entry"
[ "$(registry_value "$uninstall_key" DisplayVersion)" = "$version" ] ||
  fail "Add/Remove Programs does not show version $version"
"$tabrix_wine" reg query 'HKLM\Software\Classes\.xls\OpenWithProgids' /v Tabrix.xls >/dev/null 2>&1 ||
  fail ".xls files are not offered to Tabrix"
said=$(env -u WINEPATH -u QT_PLUGIN_PATH "$tabrix_wine" "$installed\\tabrix-check.exe" --version | tr -d '\r')
[ "$said" = "$version" ] || fail "the installed tabrix-check.exe says '$said', not $version"
check_sample_folder "$installed\\tabrix-check.exe"

"$tabrix_wine" "$installed\\uninstall.exe" /S
"$tabrix_wineserver" -w
[ ! -e "$installed_unix" ] || fail "$installed is still there after uninstalling: $(ls "$installed_unix")"
[ -z "$(registry_value "$uninstall_key" DisplayVersion)" ] || fail "Add/Remove Programs still lists Tabrix"
echo "Installer: installs version $version silently, the installed programs run, the uninstaller removes them"
tabrix_remove_wine_prefix

# --- the update hand-over, in a fresh prefix ---------------------------------
bash scripts/windows/update-handover.sh "$build" "$linux_build"

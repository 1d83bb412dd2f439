#!/usr/bin/env bash
# The update hand-over end to end under Wine. In a fresh Wine prefix the
# build's installer installs version N. A second build of the same sources,
# numbered N+1 by one more release in a copy of the release history, makes
# the installer of N+1, and the tests' update server (tabrix_update_server of
# the Linux build, on 127.0.0.1 with the tests' certificates) publishes it.
# The installed program N runs under a virtual X server, pointed at that
# server by its update.json, and is asked for the update twice (F4, then OK
# in its box):
#   1. meta.info names a wrong digest: the download is refused, no batch
#      file is written, N stays installed and keeps running;
#   2. the right digest: N downloads and verifies the installer, hands over
#      to upgrade.bat and ends with status 0; the batch file installs N+1
#      silently over it and starts it; the installed tabrix-check.exe says N+1.
# Every wait has a time limit; every step is printed with the seconds since
# the start.
#
# usage: scripts/windows/update-handover.sh [WINDOWS_BUILD [LINUX_BUILD]]
# (build-windows and build by default; both must be built).
set -euo pipefail
cd "$(dirname "$0")/../.."
source scripts/windows/common.sh
build=${1:-${TABRIX_WINDOWS_BUILD:-build-windows}}
linux_build=${2:-build}
next=$build-next
begin=$SECONDS
say() { echo "[update hand-over, $((SECONDS - begin)) s] $*"; }
fail() {
  echo "Update hand-over test: $*" >&2
  for log in "$next"/server.log "$next"/program.log; do
    [ -s "$log" ] && { echo "--- $log" >&2; tail -n 20 "$log" >&2; }
  done
  if [ -n "${DISPLAY:-}" ]; then
    echo "--- windows shown on $DISPLAY:" >&2
    for w in $(xdotool search --onlyvisible --name '.' 2>/dev/null); do xdotool getwindowname "$w"; done >&2
  fi
  exit 1
}
# within SECONDS WHAT COMMAND...: runs COMMAND every half second until it
# succeeds; fails the test naming WHAT after SECONDS.
within() {
  local limit=$1 what=$2 deadline=$((SECONDS + $1))
  shift 2
  until "$@" >/dev/null 2>&1; do
    ((SECONDS < deadline)) || fail "$what: not within $limit s"
    sleep 0.5
  done
}

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
# 7.05 -> 7.06: the last number one higher, as wide as it was.
next_version=$(awk -F. -v OFS=. '{ $NF = sprintf("%0" length($NF) "d", $NF + 1); print }' <<<"$version")
[ -x "$linux_build/bin/tabrix_update_server" ] || fail "no $linux_build/bin/tabrix_update_server: build $linux_build first"

# --- version N+1: the same sources, one release more ------------------------
mkdir -p "$next"
{ cat resources/release-history.txt
  echo "release $next_version: the same program, numbered higher to try the update"; } >"$next/release-history.txt"
say "building version $next_version into $next"
TABRIX_WINDOWS_BUILD=$next bash scripts/windows/build.sh -DBUILD_TESTING=OFF \
  -DTABRIX_RELEASE_HISTORY_FILE="$PWD/$next/release-history.txt" >"$next/build.log" 2>&1 ||
  { tail -n 30 "$next/build.log"; fail "the build of $next_version failed"; }
next_setup=$next/Tabrix-$next_version-Setup.exe
[ -e "$next_setup" ] || fail "no $next_setup"

# --- a fresh prefix with version N installed --------------------------------
export WINEPREFIX=$PWD/$build/wine-update TABRIX_WINE_LINGER=1
"$tabrix_wineserver" -k 2>/dev/null || true
rm -rf "$WINEPREFIX"
tabrix_wine_env
unset WINEPATH QT_PLUGIN_PATH QT_QPA_PLATFORM WINEQT_PLUGIN_PATH WINEQT_QPA_PLATFORM
installed='C:\Program Files\Tabrix'
installed_unix=$WINEPREFIX/drive_c/Program\ Files/Tabrix
installed_version() { "$tabrix_wine" "$installed\\tabrix-check.exe" --version | tr -d '\r'; }
registered_version() {
  "$tabrix_wine" reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Tabrix' /v DisplayVersion |
    tr -d '\r' | awk '$1 == "DisplayVersion" { print $NF }'
}
unix_folder() { "$tabrix_wine" winepath -u "$("$tabrix_wine" cmd /c echo "%$1%" | tr -d '\r')" | tr -d '\r'; }

"$tabrix_wine" "$(tabrix_windows_path "$build/Tabrix-$version-Setup.exe")" /S
"$tabrix_wineserver" -w
[ "$(installed_version)" = "$version" ] || fail "the installed tabrix-check.exe does not say $version"
say "version $version installed in $WINEPREFIX"
settings_folder=$(unix_folder APPDATA)/tabrix
download_folder=$(unix_folder LOCALAPPDATA)/tabrix

# --- the update server and the program's update settings --------------------
published=$next/published
rm -rf "$published" && mkdir -p "$published"
cp "$next_setup" "$published/Setup.exe"
digest=$(md5sum "$published/Setup.exe" | cut -c1-32)
publish_digest() {
  printf '%s\n%s\n' "$next_version" "$1" >"$published/meta.info.new"
  mv "$published/meta.info.new" "$published/meta.info"
}
publish_digest 0123456789abcdef0123456789abcdef

server= xvfb= program=
cleanup() {
  "$tabrix_wineserver" -k 2>/dev/null || true
  for pid in $program $server $xvfb; do kill "$pid" 2>/dev/null || true; done
}
trap cleanup EXIT
rm -f "$next/server-address"
"$linux_build/bin/tabrix_update_server" "$published" "$next/server-address" >"$next/server.log" 2>&1 &
server=$!
within 20 "the update server listening" test -s "$next/server-address"
address=$(cat "$next/server-address")
ca=$(tabrix_windows_path "$linux_build/test-certificates/ca.pem")
mkdir -p "$settings_folder"
printf '{"server": "%s", "ca_certificates": "%s"}\n' "$address" "${ca//\\//}" >"$settings_folder/update.json"
say "publishing $next_version at $address (update settings: $settings_folder/update.json)"

# --- the installed program N under a virtual X server -----------------------
rm -f "$next/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$next/display" >/dev/null 2>&1 &
xvfb=$!
within 20 "the virtual X server" test -s "$next/display"
export DISPLAY=:$(cat "$next/display")
# Started as the Start menu starts it: in its own folder.
(cd "$installed_unix" && exec "$tabrix_wine" "$installed\\tabrix.exe") >"$next/program.log" 2>&1 &
program=$!
shown_window() { xdotool search --onlyvisible --name "$1" | head -1 | grep .; }
within 90 "the window of version $version" shown_window '^Tabrix$'
window=$(shown_window '^Tabrix$')
say "version $version runs (window $window)"

# F4, then OK (the box's default button) in the box "版本更新".
ask_for_the_update() {
  timeout 20 xdotool windowfocus --sync "$window" key F4 || fail "F4 did not reach the window"
  within 60 "the box offering $next_version" shown_window '^版本更新$'
  timeout 20 xdotool windowfocus --sync "$(shown_window '^版本更新$')" key Return ||
    fail "OK did not reach the box"
}
# $1 requests of the installer seen by the server.
installer_requested() { [ "$(grep -c '/Setup.exe$' "$next/server.log")" -ge "$1" ]; }
# No download under way: its scratch folder is gone.
no_download_under_way() { ! compgen -G "$download_folder/.tabrix-partial-*"; }
program_ended() { ! kill -0 "$program" 2>/dev/null; }

# --- 1. a wrong digest -------------------------------------------------------
ask_for_the_update
within 60 "the download of the installer" installer_requested 1
within 60 "the end of the download" no_download_under_way
# Longer than the pause before a hand-over and the batch file's own.
sleep 10
[ -d "$download_folder" ] || fail "no $download_folder: nothing was downloaded"
kill -0 "$program" 2>/dev/null || fail "version $version ended after a download with a wrong digest"
[ ! -e "$download_folder/upgrade.bat" ] || fail "upgrade.bat written after a wrong digest"
[ ! -e "$download_folder/Setup.exe" ] || fail "an installer with a wrong digest was kept"
[ "$(installed_version)" = "$version" ] || fail "version $version replaced after a wrong digest"
say "wrong digest: the installer is refused, version $version stays installed and running"

# --- 2. the right digest -----------------------------------------------------
publish_digest "$digest"
ask_for_the_update
within 60 "the download of the installer" installer_requested 2
within 60 "version $version ending after the download" program_ended
status=0
wait "$program" || status=$?
program=
[ "$status" = 0 ] || fail "version $version ended with status $status, not 0"
[ -e "$download_folder/upgrade.bat" ] || fail "no upgrade.bat in $download_folder"
say "version $version handed over to upgrade.bat and ended with status 0"
# The batch file pauses, installs silently and then starts the program.
within 180 "the window of version $next_version" shown_window '^Tabrix$'
[ "$(registered_version)" = "$next_version" ] || fail "Add/Remove Programs does not show $next_version"
said=$(installed_version)
[ "$said" = "$next_version" ] || fail "the installed tabrix-check.exe says '$said', not $next_version"
say "upgrade.bat installed $next_version silently and started it; the installed tabrix-check.exe says $next_version"
tabrix_remove_wine_prefix

#!/usr/bin/env bash
# Builds Tabrix for 64-bit Windows on Debian 12:
#   build-windows/bin/          tabrix.exe, tabrix-check.exe and every test program
#   build-windows/dist/         the programs with everything they need, run from there
#   build-windows/Tabrix-<version>-Setup.exe   the installer (NSIS)
# The libraries come from scripts/windows/deps.sh (built once, then cached).
# TABRIX_WINDOWS_BUILD names another build folder; arguments go to CMake's
# configure step (as scripts/windows/update-handover.sh builds a version
# numbered higher).
set -euo pipefail
cd "$(dirname "$0")/../.."
source scripts/windows/common.sh
bash scripts/setup.sh
cache=$(bash scripts/windows/deps.sh)
build=${TABRIX_WINDOWS_BUILD:-build-windows}
dist=$build/dist

# A build folder configured with the libraries of another recipe would go on
# finding them there (CMake keeps where it found each package): it is
# configured anew.
if [ -e "$build/CMakeCache.txt" ] && ! grep -q "^Qt5Core_DIR:PATH=$cache/" "$build/CMakeCache.txt"; then
  rm "$build/CMakeCache.txt"
fi
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$tabrix_toolchain_file" -DTABRIX_WINDOWS_PREFIX="$cache" \
  -DCMAKE_CROSSCOMPILING_EMULATOR="$tabrix_windows_dir/wine-run.sh" "$@" >/dev/null
cmake --build "$build" -j "$(nproc)"
# The programs in bin/ (the tests among them) take Qt's plugins from the
# cache and its translations from dist/ (qt.conf wants forward slashes).
qt_prefix=$(tabrix_windows_path "$cache/qt")
qt_translations=$(tabrix_windows_path "$dist/translations")
printf '[Paths]\nPrefix = %s\nTranslations = %s\n' "${qt_prefix//\\//}" "${qt_translations//\\//}" \
  >"$build/bin/qt.conf"

# --- dist/: the programs, the DLLs they import (found by walking their
# import tables), the ones Qt and the exports load at run time, Qt's plugins
# and its Chinese translations.
rm -rf "$dist"
mkdir -p "$dist/platforms" "$dist/styles" "$dist/imageformats" "$dist/translations"
cp "$build/bin/tabrix.exe" "$build/bin/tabrix-check.exe" "$dist/"
cp "$cache/qt/plugins/platforms/qwindows.dll" "$dist/platforms/"
cp "$cache/qt/plugins/styles/qwindowsvistastyle.dll" "$dist/styles/"
# The window's icons are .ico files.
cp "$cache/qt/plugins/imageformats/qico.dll" "$dist/imageformats/"
# Loaded by name at run time: TLS for the updater, the xlsx writer for the exports.
for dll in libssl-3-x64.dll libcrypto-3-x64.dll libxlsxwriter.dll; do
  cp "$cache/deps/bin/$dll" "$dist/"
done

read -r -a dll_dirs <<<"$(tabrix_dll_dirs "$cache")"
imported_dlls() { "$tabrix_mingw-objdump" -p "$1" | sed -n 's/^\s*DLL Name: //p'; }
find_dll() {
  local dir
  for dir in "${dll_dirs[@]}"; do
    [ -e "$dir/$1" ] && { echo "$dir/$1"; return; }
  done
  return 0
}
pending=("$dist"/*.exe "$dist"/*.dll "$dist"/*/*.dll)
while ((${#pending[@]})); do
  file=${pending[0]}
  pending=("${pending[@]:1}")
  for name in $(imported_dlls "$file"); do
    [ -e "$dist/$name" ] && continue
    found=$(find_dll "$name")
    # Not found: a DLL of Windows itself.
    [ -n "$found" ] || continue
    cp "$found" "$dist/"
    pending+=("$dist/$name")
  done
done

# Qt finds its plugins beside the programs and its translations below them.
printf '[Paths]\nPrefix = .\nPlugins = .\nTranslations = translations\n' >"$dist/qt.conf"
# The window loads the catalog "qt"; of Qt's modules only qtbase is shipped,
# so its catalog (from Debian's qttranslations5-l10n) is that catalog.
cp /usr/share/qt5/translations/qtbase_zh_CN.qm "$dist/translations/qt_zh_CN.qm"
# Debian ships the MinGW runtime with its debugging symbols.
"$tabrix_mingw-strip" --strip-unneeded "$dist"/*.exe "$dist"/*.dll "$dist"/*/*.dll

# --- the installer --------------------------------------------------------
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
setup=$build/Tabrix-$version-Setup.exe
# The installer lists every file it installs, so that the uninstaller
# removes exactly those and nothing the user put beside them.
(
  cd "$dist"
  find . -type d | sort | while read -r dir; do
    d=${dir#.}; d=${d#/}
    echo "SetOutPath \"\$INSTDIR${d:+\\${d//\//\\}}\""
    find "$dir" -maxdepth 1 -type f | sort | while read -r f; do
      echo "File \"$PWD/${f#./}\""
    done
  done
) >"$build/installer-files.nsh"
(
  cd "$dist"
  find . -type f | sort | while read -r f; do
    f=${f#./}
    echo "Delete \"\$INSTDIR\\${f//\//\\}\""
  done
  find . -mindepth 1 -type d | sort -r | while read -r d; do
    d=${d#./}
    echo "RMDir \"\$INSTDIR\\${d//\//\\}\""
  done
) >"$build/uninstaller-files.nsh"
size_kb=$(du -sk "$dist" | cut -f1)
makensis -V2 -INPUTCHARSET UTF8 -DVERSION="$version" -DOUTFILE="$PWD/$setup" -DFILES="$PWD/$build/installer-files.nsh" \
  -DUNFILES="$PWD/$build/uninstaller-files.nsh" -DSIZE_KB="$size_kb" \
  -DICON="$PWD/resources/assets/icon-lines.ico" scripts/windows/installer.nsi
echo "Windows programs: $dist ($(du -sh "$dist" | cut -f1)); installer: $setup ($(du -h "$setup" | cut -f1))"

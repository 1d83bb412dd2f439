# Shared by the Windows scripts (sourced, not run): where the cross-built
# libraries live and what makes a set of them the same.
#
# The libraries are built once per recipe: the recipe is the content of the
# files that decide how they are built (the dependency script,
# the toolchain file and any patch). While it is unchanged, the folder
# ~/.cache/tabrix-windows/<recipe hash>/ is reused; TABRIX_WINDOWS_CACHE
# moves the parent folder.

tabrix_windows_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
tabrix_source_dir=$(cd "$tabrix_windows_dir/../.." && pwd)
tabrix_toolchain_file=$tabrix_windows_dir/mingw-w64-x86_64.cmake
tabrix_mingw=x86_64-w64-mingw32
# Debian's wine64 is not on PATH.
tabrix_wine=${TABRIX_WINE:-/usr/lib/wine/wine64}

tabrix_recipe_hash() {
  (cd "$tabrix_windows_dir" &&
    cat deps.sh mingw-w64-x86_64.cmake $(ls patches/* 2>/dev/null)) |
    sha256sum | cut -c1-16
}

tabrix_windows_cache() {
  echo "${TABRIX_WINDOWS_CACHE:-$HOME/.cache/tabrix-windows}/$(tabrix_recipe_hash)"
}

# Folders of the DLLs the programs load: Qt, the other libraries and
# MinGW's runtime (libstdc++, libgcc, winpthread).
tabrix_dll_dirs() {
  local cache=$1
  echo "$cache/qt/bin" "$cache/deps/bin" \
    "$(dirname "$($tabrix_mingw-g++-posix -print-file-name=libstdc++-6.dll)")" \
    "/usr/$tabrix_mingw/lib"
}

# Prepares Wine for the Windows programs: no display, no debug output, no
# Mono or Gecko (nothing here uses .NET or HTML, and their installers ask),
# a crash ends the program with a backtrace instead of a dialog. WINEPREFIX
# (default ~/.cache/tabrix-windows/wine) is made on first use.
# The server and Wine's own services are started here, apart from any
# program's output, and stay TABRIX_WINE_LINGER seconds (60) after the last
# program ("wineserver -w" waits that long too): ctest waits until
# every process holding a test's output has closed it, so they must not
# inherit it. Several programs may start at once: one of them starts them.
tabrix_wineserver=$(dirname "$tabrix_wine")/wineserver
tabrix_wine_env() {
  export WINEPREFIX=${WINEPREFIX:-${TABRIX_WINDOWS_CACHE:-$HOME/.cache/tabrix-windows}/wine}
  export WINEDEBUG=${WINEDEBUG:--all}
  export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
  mkdir -p "$WINEPREFIX"
  (
    flock 9
    if [ ! -e "$WINEPREFIX/.tabrix-ready" ]; then
      "$tabrix_wine" wineboot --init </dev/null >/dev/null 2>&1 9>&- || true
      "$tabrix_wine" reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f \
        </dev/null >/dev/null 2>&1 9>&- || true
      # Until the server ends, the new prefix is not all written.
      "$tabrix_wineserver" -w 9>&-
      touch "$WINEPREFIX/.tabrix-ready"
    fi
    if "$tabrix_wineserver" -p"${TABRIX_WINE_LINGER:-60}" </dev/null >/dev/null 2>&1 9>&-; then
      "$tabrix_wine" wineboot </dev/null >/dev/null 2>&1 9>&- || true
    fi
  ) 9>"$WINEPREFIX/.tabrix-lock"
}

# Ends Wine in WINEPREFIX and removes the prefix: a fresh prefix made for
# one test (some 700 MB, Wine's own DLLs copied in) once that test has
# passed. A test that fails leaves its prefix to look into.
tabrix_remove_wine_prefix() {
  "$tabrix_wineserver" -k 2>/dev/null || true
  "$tabrix_wineserver" -w 2>/dev/null || true
  rm -rf "$WINEPREFIX"
}

# The Windows spelling of a path on this machine (Wine's drive Z: is /).
tabrix_windows_path() {
  local absolute
  absolute=$(realpath -m "$1")
  echo "Z:${absolute//\//\\}"
}

# The ANSI code page that Windows programs run under here (Wine takes it from
# the locale: C.UTF-8 gives 1252, which holds no Chinese character), as a
# small program of the build's toolchain reads it. $1: a scratch folder.
tabrix_ansi_code_page() {
  printf '#include <windows.h>\n#include <stdio.h>\nint main(void) { printf("%%u", GetACP()); return 0; }\n' \
    >"$1/acp.c"
  "$tabrix_mingw-gcc-posix" "$1/acp.c" -o "$1/acp.exe"
  "$tabrix_windows_dir/wine-run.sh" "$1/acp.exe"
}

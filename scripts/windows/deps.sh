#!/usr/bin/env bash
# Cross-builds, for 64-bit Windows, the libraries Tabrix needs, from Debian 12
# source packages: Qt (Core, Gui, Widgets, Network, Test and the Windows
# platform and style plugins), OpenSSL (the DLLs Qt loads for TLS), GMP with
# its C++ interface, zlib, libxlsxwriter (with a patch: UTF-8 file names) and
# GoogleTest (for the tests).
#
# Everything lands in the cache folder that scripts/windows/common.sh names
# (~/.cache/tabrix-windows/<recipe hash>/), which it prints last. Each library
# is marked done when built, so an interrupted run goes on where it stopped;
# a finished cache makes the run return at once.
set -euo pipefail
source "$(dirname "$0")/common.sh"

jobs=$(nproc)
cache=$(tabrix_windows_cache)
work=$cache/work
deps=$cache/deps
qt=$cache/qt

log() { echo "[windows deps $(date -u +%H:%M:%S)] $*" >&2; }

# --- Debian sources -------------------------------------------------------

# apt-get source needs deb-src entries. They are made from the machine's own
# deb entries of Debian's archive, so no archive address is written here.
ensure_deb_src() {
  local known
  known=$(apt-cache showsrc qtbase-opensource-src 2>/dev/null || true)
  if grep -q '^Package:' <<<"$known"; then
    return
  fi
  local target=/etc/apt/sources.list.d/tabrix-deb-src.sources
  local f
  : >"$target.new"
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -e "$f" ] || continue
    [ "$f" = "$target" ] && continue
    # Paragraphs of Debian's archive (signed with its keyring) only.
    awk 'BEGIN { RS = ""; ORS = "\n\n" }
         /debian-archive-keyring/ && /(^|\n)Types:[^\n]*deb/ {
           sub(/(^|\n)Types:[^\n]*/, "\nTypes: deb-src"); sub(/^\n/, ""); print }' "$f" >>"$target.new"
  done
  if [ -e /etc/apt/sources.list ]; then
    sed -n 's/^deb \(.*debian.*\)$/Types: deb-src\nURIs-line: \1\n/p' /etc/apt/sources.list |
      awk 'BEGIN { RS = ""; ORS = "\n\n" }
           { split($0, l, "\n"); sub(/^URIs-line: /, "", l[2]); n = split(l[2], w, " ");
             i = 1; signed = ""
             if (w[1] ~ /^\[/) { while (w[i] !~ /\]$/) i++; i++ }
             uri = w[i]; suite = w[i + 1]; comps = ""
             for (j = i + 2; j <= n; j++) comps = comps " " w[j]
             print "Types: deb-src\nURIs: " uri "\nSuites: " suite "\nComponents:" comps }' >>"$target.new"
  fi
  if [ ! -s "$target.new" ]; then
    rm -f "$target.new"
    echo "No deb entry of Debian's archive found to make a deb-src entry from" >&2
    exit 1
  fi
  mv "$target.new" "$target"
  log "added $target; updating the package lists"
  apt-get update -qq
}

# Unpacks the Debian source package $1 (patches applied) and prints its folder.
debian_source() {
  local package=$1 into=$work/src/$1 dir
  if ! dir=$(find "$into" -mindepth 1 -maxdepth 1 -type d -print -quit 2>/dev/null) || [ -z "$dir" ]; then
    rm -rf "$into" && mkdir -p "$into"
    (cd "$into" && apt-get source -qq "$package" >../"$package.log" 2>&1) ||
      { cat "$work/src/$package.log" >&2; exit 1; }
    dir=$(find "$into" -mindepth 1 -maxdepth 1 -type d -print -quit)
  fi
  [ -n "$dir" ] || { echo "apt-get source $package gave no folder" >&2; exit 1; }
  echo "$dir"
}

# Runs step $1 (a function) unless its mark says it is done; its output goes
# to a log, whose errors are shown if it fails.
step_log=
exec 3>&2
show_failed_step() {
  [ -n "$step_log" ] || return 0
  {
    echo "Building failed; the end of $step_log:"
    grep -m 20 -iE '(error|fatal)[: ]' "$step_log" || true
    tail -n 30 "$step_log"
  } >&3
}
step() {
  local name=$1 start=$SECONDS
  [ -e "$cache/$name.done" ] && return
  log "building $name"
  mkdir -p "$work"
  step_log=$work/$name.log
  "build_$name" >"$step_log" 2>&1
  step_log=
  touch "$cache/$name.done"
  log "$name built in $((SECONDS - start)) s"
}

cross_cmake() {
  cmake -G Ninja -DCMAKE_TOOLCHAIN_FILE="$tabrix_toolchain_file" -DTABRIX_WINDOWS_PREFIX="$cache" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$deps" "$@"
}

# --- the libraries -------------------------------------------------------

build_zlib() {
  local src
  src=$(debian_source zlib)
  # Debian's source has no win32/ makefile; the static library is made from
  # the plain sources with the cross compiler.
  rm -rf "$work/zlib" && cp -a "$src" "$work/zlib"
  (cd "$work/zlib" &&
    CHOST=$tabrix_mingw CC=$tabrix_mingw-gcc-posix AR=$tabrix_mingw-ar RANLIB=$tabrix_mingw-ranlib \
      ./configure --static --prefix="$deps" &&
    make -j"$jobs" libz.a &&
    make install)
}

build_openssl() {
  local src
  src=$(debian_source openssl)
  rm -rf "$work/openssl" && mkdir -p "$work/openssl"
  # Shared: Qt loads libssl-3-x64.dll and libcrypto-3-x64.dll at run time.
  (cd "$work/openssl" &&
    "$src/Configure" mingw64 --cross-compile-prefix=$tabrix_mingw- shared no-tests \
      --prefix="$deps" --libdir=lib &&
    make -j"$jobs" build_sw &&
    make install_sw)
}

build_gmp() {
  local src
  src=$(debian_source gmp)
  (cd "$src" && [ -e .tabrix-autoreconf ] || { autoreconf -fi && touch .tabrix-autoreconf; })
  rm -rf "$work/gmp" && mkdir -p "$work/gmp"
  (cd "$work/gmp" &&
    CC=$tabrix_mingw-gcc-posix CXX=$tabrix_mingw-g++-posix \
      "$src/configure" --host=$tabrix_mingw --prefix="$deps" --enable-cxx \
      --enable-shared --disable-static &&
    make -j"$jobs" &&
    make install)
}

build_libxlsxwriter() {
  local src
  src=$(debian_source libxlsxwriter)
  # MinGW builds open files through the ANSI code page unless patched: with
  # the patch, file names are UTF-8 and reach Windows as UTF-16, as in MSVC
  # builds; so do the names of its temporary files and of their folder (TMP,
  # which may hold characters the ANSI code page lacks).
  (cd "$src" && [ -e .tabrix-patched ] ||
    { patch -p1 -s --batch <"$tabrix_windows_dir/patches/libxlsxwriter-utf8-file-names.patch" && touch .tabrix-patched; })
  rm -rf "$work/libxlsxwriter"
  # A DLL beside the programs: the exports load it at the first export.
  cross_cmake -S "$src" -B "$work/libxlsxwriter" -DBUILD_SHARED_LIBS=ON -DZLIB_ROOT="$deps" \
    -DBUILD_TESTS=OFF -DBUILD_EXAMPLES=OFF
  cmake --build "$work/libxlsxwriter" -j "$jobs"
  cmake --install "$work/libxlsxwriter"
}

build_googletest() {
  rm -rf "$work/googletest"
  cross_cmake -S /usr/src/googletest -B "$work/googletest" -DBUILD_SHARED_LIBS=OFF \
    -Dgtest_disable_pthreads=OFF
  cmake --build "$work/googletest" -j "$jobs"
  cmake --install "$work/googletest"
}

build_qt() {
  local src
  src=$(debian_source qtbase-opensource-src)
  rm -rf "$work/qt" && mkdir -p "$work/qt"
  # Only the modules Tabrix uses; Debian's source lacks src/3rdparty/wintab
  # and sqlite, hence tabletevent and sqlite off.
  (cd "$work/qt" &&
    "$src/configure" -prefix "$qt" -xplatform win32-g++ -device-option CROSS_COMPILE=$tabrix_mingw- \
      -release -shared -opensource -confirm-license -nomake examples -nomake tests \
      -no-opengl -openssl-runtime OPENSSL_INCDIR="$deps/include" -no-feature-tabletevent \
      -no-sql-sqlite -no-sql-odbc -no-feature-sql -no-feature-concurrent -no-feature-xml \
      -no-dbus -qt-zlib -qt-libpng -qt-libjpeg -qt-freetype -qt-pcre -qt-harfbuzz \
      -make libs -make tools &&
    make -j"$jobs" &&
    make install)
}

trap show_failed_step EXIT
mkdir -p "$cache"
if [ ! -e "$cache/ready" ]; then
  ensure_deb_src
  total=$SECONDS
  for name in zlib openssl gmp libxlsxwriter googletest qt; do
    step "$name"
  done
  rm -rf "$work"
  touch "$cache/ready"
  log "all libraries built in $((SECONDS - total)) s"
fi
echo "$cache"

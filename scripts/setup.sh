#!/usr/bin/env bash
# Installs every Debian 12 package that building, testing, the fixtures and
# the benchmarks need. Installs only what is missing; safe to run again.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  qtbase5-dev qttranslations5-l10n
  libgtest-dev googletest
  libgmp-dev
  libxlsxwriter-dev
  # The tests read the .xlsx files back where openpyxl cannot run.
  zlib1g-dev
  python3-xlwt python3-xlrd python3-pandas
  python3-openpyxl
  openssl
  xvfb xdotool imagemagick fonts-wqy-microhei
  desktop-file-utils appstream
  time
  clang libclang-rt-14-dev
  # Links the Linux builds with debug information (CMakeLists.txt).
  lld
  libreoffice-calc-nogui
  # The findings report's picture: LibreOffice prints it, pdftoppm draws it.
  poppler-utils
  # The Windows programs (scripts/windows/): MinGW-w64 with the posix thread
  # model (std::thread), the tools that build the libraries from Debian's
  # source packages, NSIS for the installer and Wine to run the tests.
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix mingw-w64-tools
  dpkg-dev autoconf automake libtool m4 patch
  nsis wine64
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  sudo=""
  if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
  echo "Installing: ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# CMake toolchain for 64-bit Windows programs built on Debian with MinGW-w64.
# The posix thread model is the one with std::thread, which Qt and Tabrix use.
#
# TABRIX_WINDOWS_PREFIX (a CMake variable or environment variable) names the
# folder that scripts/windows/deps.sh filled: qt/ holds Qt, deps/ the other
# libraries. Only those are searched for libraries, headers and packages;
# programs (python3, Qt's moc) come from the build machine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TABRIX_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TABRIX_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TABRIX_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${TABRIX_MINGW}-windres)
set(CMAKE_AR ${TABRIX_MINGW}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${TABRIX_MINGW}-gcc-ranlib-posix CACHE FILEPATH "")

if(NOT TABRIX_WINDOWS_PREFIX AND DEFINED ENV{TABRIX_WINDOWS_PREFIX})
  set(TABRIX_WINDOWS_PREFIX $ENV{TABRIX_WINDOWS_PREFIX})
endif()
# try_compile projects see the same folders.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES TABRIX_WINDOWS_PREFIX)

set(CMAKE_FIND_ROOT_PATH /usr/${TABRIX_MINGW})
if(TABRIX_WINDOWS_PREFIX)
  list(PREPEND CMAKE_FIND_ROOT_PATH ${TABRIX_WINDOWS_PREFIX}/qt ${TABRIX_WINDOWS_PREFIX}/deps)
  # pkg-config must not answer with the build machine's Linux libraries.
  set(ENV{PKG_CONFIG_LIBDIR} ${TABRIX_WINDOWS_PREFIX}/deps/lib/pkgconfig)
  set(ENV{PKG_CONFIG_PATH} "")
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

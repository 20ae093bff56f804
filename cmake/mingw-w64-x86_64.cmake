# Cross-building for 64-bit Windows from Linux with MinGW-w64 (Debian:
# g++-mingw-w64-x86-64):
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
#         -DPDCURSES_ROOT=/path/to/PDCurses
# Tests then run under wine, which ctest starts for each Windows program.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TARVELHELP_MINGW_PREFIX x86_64-w64-mingw32)
# The compilers with POSIX threads where there is a choice (Debian installs
# both): GoogleTest needs std::mutex, which the win32 thread model of g++ 12
# lacks, and the tests must be built by the compiler that builds the code.
find_program(TARVELHELP_MINGW_CXX NAMES ${TARVELHELP_MINGW_PREFIX}-g++-posix ${TARVELHELP_MINGW_PREFIX}-g++)
find_program(TARVELHELP_MINGW_CC NAMES ${TARVELHELP_MINGW_PREFIX}-gcc-posix ${TARVELHELP_MINGW_PREFIX}-gcc)
set(CMAKE_C_COMPILER ${TARVELHELP_MINGW_CC})
set(CMAKE_CXX_COMPILER ${TARVELHELP_MINGW_CXX})
set(CMAKE_RC_COMPILER ${TARVELHELP_MINGW_PREFIX}-windres)

# Libraries, headers and packages come from the cross compiler's tree or from
# where the build is told (PDCURSES_ROOT, GTest_DIR), never from the Linux
# host's own, which would link but not run.
set(CMAKE_FIND_ROOT_PATH /usr/${TARVELHELP_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

find_program(TARVELHELP_WINE wine)
if(TARVELHELP_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${TARVELHELP_WINE})
endif()
# The Windows test programs list their tests when ctest runs them, under wine,
# not when they are built: building needs no wine.
set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)

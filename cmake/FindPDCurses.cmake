# FindPDCurses: PDCurses for the Windows console, built with wide characters
# (make WIDE=Y UTF8=Y, or MSYS2's and vcpkg's packages).
#
# Where it looks: PDCURSES_ROOT (a PDCurses source tree, with curses.h at its
# top and the library in wincon/, or an installed prefix with include/ and
# lib/), then the usual prefixes (MSYS2's /mingw64, vcpkg's installed tree
# through its toolchain file). PDCURSES_INCLUDE_DIR and PDCURSES_LIBRARY may
# be set directly instead.
#
# Sets PDCURSES_FOUND, PDCURSES_INCLUDE_DIRS, PDCURSES_LIBRARIES and
# PDCURSES_DEFINITIONS (what the library's header needs defined: PDC_WIDE,
# and PDC_DLL_BUILD for a DLL).
set(_pdcurses_hints)
if(PDCURSES_ROOT)
  set(_pdcurses_hints ${PDCURSES_ROOT} ${PDCURSES_ROOT}/include ${PDCURSES_ROOT}/wincon ${PDCURSES_ROOT}/lib)
endif()

# A source tree or a prefix named by hand is used as it is, not under the
# cross compiler's root.
find_path(PDCURSES_INCLUDE_DIR curses.h
  HINTS ${_pdcurses_hints} NO_CMAKE_FIND_ROOT_PATH
  PATH_SUFFIXES pdcurses)
find_path(PDCURSES_INCLUDE_DIR curses.h PATH_SUFFIXES pdcurses)
find_library(PDCURSES_LIBRARY
  NAMES pdcurses.a pdcurses libpdcurses pdcursesw
  HINTS ${_pdcurses_hints} NO_CMAKE_FIND_ROOT_PATH)
find_library(PDCURSES_LIBRARY NAMES pdcurses.a pdcurses libpdcurses pdcursesw)

# Another curses.h (ncurses' own, say) would compile against the wrong
# library's header.
set(_pdcurses_is_pdcurses FALSE)
if(PDCURSES_INCLUDE_DIR AND EXISTS ${PDCURSES_INCLUDE_DIR}/curses.h)
  file(STRINGS ${PDCURSES_INCLUDE_DIR}/curses.h _pdcurses_build REGEX "^#define PDC_BUILD")
  if(_pdcurses_build)
    set(_pdcurses_is_pdcurses TRUE)
  endif()
endif()

set(_pdcurses_definitions PDC_WIDE)
# An import library (MSYS2's libpdcurses.dll.a, vcpkg's dynamic triplets)
# stands for a DLL, whose data the header must declare as imported.
if(PDCURSES_LIBRARY MATCHES "\\.dll\\.a$" OR PDCURSES_DLL)
  list(APPEND _pdcurses_definitions PDC_DLL_BUILD)
endif()

# Page text is drawn a wide character at a time: a PDCurses built without
# WIDE=Y has the header's declarations under PDC_WIDE but not the functions.
if(_pdcurses_is_pdcurses AND PDCURSES_LIBRARY)
  include(CheckCXXSourceCompiles)
  include(CMakePushCheckState)
  cmake_push_check_state(RESET)
  set(CMAKE_REQUIRED_QUIET TRUE)
  set(CMAKE_REQUIRED_INCLUDES ${PDCURSES_INCLUDE_DIR})
  list(TRANSFORM _pdcurses_definitions PREPEND -D OUTPUT_VARIABLE CMAKE_REQUIRED_DEFINITIONS)
  set(CMAKE_REQUIRED_LIBRARIES ${PDCURSES_LIBRARY})
  check_cxx_source_compiles([[
    #include <curses.h>
    int main()
    {
        cchar_t cell;
        wchar_t text[2] = {L'a', 0};
        setcchar(&cell, text, A_NORMAL, 0, nullptr);
        return wadd_wch(stdscr, &cell);
    }]] PDCURSES_HAS_WIDE)
  cmake_pop_check_state()
endif()

include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(PDCurses
  REQUIRED_VARS PDCURSES_LIBRARY PDCURSES_INCLUDE_DIR _pdcurses_is_pdcurses PDCURSES_HAS_WIDE
  REASON_FAILURE_MESSAGE "PDCurses must be the Windows console port built with wide characters (WIDE=Y)")

if(PDCURSES_FOUND)
  set(PDCURSES_INCLUDE_DIRS ${PDCURSES_INCLUDE_DIR})
  set(PDCURSES_LIBRARIES ${PDCURSES_LIBRARY})
  set(PDCURSES_DEFINITIONS ${_pdcurses_definitions})
endif()
mark_as_advanced(PDCURSES_INCLUDE_DIR PDCURSES_LIBRARY)

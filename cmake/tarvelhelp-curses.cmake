# The curses that the browser draws with, as the target tarvelhelp::curses:
# the headers and libraries that find_package(Curses) (on Windows,
# find_package(PDCurses)) found just before, on the machine that builds the
# browser or on the one that builds a host. The feature macros that curses
# suggests stay out of it: a host sets its own.
if(NOT TARGET tarvelhelp::curses)
  add_library(tarvelhelp::curses INTERFACE IMPORTED)
  if(PDCURSES_FOUND)
    # From FindPDCurses. Its definitions are no feature macros: they choose
    # the types and the functions that PDCurses' header declares, so the
    # browser and its host must both have them.
    set_target_properties(tarvelhelp::curses PROPERTIES
      INTERFACE_INCLUDE_DIRECTORIES "${PDCURSES_INCLUDE_DIRS}"
      INTERFACE_LINK_LIBRARIES "${PDCURSES_LIBRARIES}"
      INTERFACE_COMPILE_DEFINITIONS "${PDCURSES_DEFINITIONS}")
  else()
    set_target_properties(tarvelhelp::curses PROPERTIES
      INTERFACE_INCLUDE_DIRECTORIES "${CURSES_INCLUDE_DIRS}"
      INTERFACE_LINK_LIBRARIES "${CURSES_LIBRARIES}")
  endif()
endif()

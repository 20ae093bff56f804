# The curses that the browser draws with, as the target tarvelhelp::curses:
# the headers and libraries that find_package(Curses) found just before, on the
# machine that builds the browser or on the one that builds a host. The
# feature macros that curses suggests stay out of it: a host sets its own.
if(NOT TARGET tarvelhelp::curses)
  add_library(tarvelhelp::curses INTERFACE IMPORTED)
  set_target_properties(tarvelhelp::curses PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES "${CURSES_INCLUDE_DIRS}"
    INTERFACE_LINK_LIBRARIES "${CURSES_LIBRARIES}")
endif()

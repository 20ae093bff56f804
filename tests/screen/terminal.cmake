# The pty and libvterm core of the screen tests, without GoogleTest: the screen tests, the
# leak check's driver and the benchmark all drive their programs through it. Included by each
# directory that needs it; the first one defines it.
if(NOT TARGET screen_terminal)
  find_path(VTERM_INCLUDE_DIR vterm.h REQUIRED)
  find_library(VTERM_LIBRARY vterm REQUIRED)
  add_library(screen_terminal STATIC ${CMAKE_CURRENT_LIST_DIR}/terminal.cpp)
  target_include_directories(screen_terminal PUBLIC ${CMAKE_CURRENT_LIST_DIR} ${VTERM_INCLUDE_DIR})
  target_link_libraries(screen_terminal PUBLIC ${VTERM_LIBRARY} util)
endif()

// Giving the console back when the viewer is ended from outside, on Windows.
// There are no such signals here. Ctrl-C and Ctrl-Break come as console
// events, for which PDCurses gives the console back itself before the
// process ends; and a process ended by another (TerminateProcess) runs no
// code of its own, so nothing here could act.
#include "terminal_signals.h"

#include <curses.h>

namespace tarvelhelp {

void restore_terminal_on_signals() {}

void end_curses() { endwin(); }

}  // namespace tarvelhelp

// Giving the terminal back when a signal ends the viewer.
#pragma once

namespace tarvelhelp {

// Call once curses runs. From then on, every signal whose default action ends
// the process first ends curses, so the terminal is left in its normal mode on
// its normal screen, and then ends the process by its default action all the
// same (a core dump included). Curses itself does this for SIGINT and SIGTERM,
// and handles SIGTSTP and SIGWINCH; a signal that was ignored when the viewer
// started (SIGHUP under nohup) stays ignored.
void restore_terminal_on_signals();

// Ends curses (endwin) so that no signal can end it a second time, from inside
// the first.
void end_curses();

}  // namespace tarvelhelp

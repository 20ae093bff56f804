// The help window's lifetime, for the viewer and for open_help_contents.
#pragma once

namespace tarvelhelp {

// Whether the terminal, as curses has it, holds the title row and the whole
// help window: every page draws into the window without asking its size.
bool does_help_window_fit();

// Makes help_window, shows the page NAME in it with one call of
// show_help_page, then clears and deletes the window and paints the standard
// screen again where it was. A help_window that the host made is neither
// drawn into nor deleted: help_window holds it again on return. Returns false,
// having shown nothing, when the terminal is too small or the window cannot
// be made.
bool show_in_help_window(const char *name);

}  // namespace tarvelhelp

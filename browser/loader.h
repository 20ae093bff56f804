// The page loader: the help window's lifetime, for the viewer and for
// open_help_contents, and the bound on how deep pages nest. No curses here.
#pragma once

namespace tarvelhelp {

// Pages nest on the call stack, each level holding its stream and some 250
// bytes of stack (900 in a sanitizer build): a page that links to itself
// could nest until the stack runs out wherever many files may be open. A real
// help tree is a handful of levels deep; this many fit in a stack of 1 MiB
// with room to spare, and the next level shows the error page.
constexpr int MAX_PAGE_DEPTH = 500;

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

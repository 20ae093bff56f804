/* The help browser's public face: what a host program (the viewer, or the
 * game itself) needs to show help pages in a curses screen. Usable from C and
 * from C++. */
#ifndef TARVELHELP_BROWSER_H
#define TARVELHELP_BROWSER_H

#include <curses.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The one window of the help browser: 22 rows by 78 columns at screen row 1,
 * column 1. Created and deleted by the host (or by open_help_contents), never
 * by a page. */
extern WINDOW *help_window;

/* Show the page NAME and run its keys until the user leaves it and every page
 * opened from it. A page that is missing, bad or of the wrong kind shows the
 * error page instead. On return help_window is cleared (not refreshed).
 * Without a help_window (or a name) nothing is shown. Keys are read from
 * stdscr: with keypad(stdscr, TRUE) the arrow keys, Page Up, Page Down, Home
 * and End work beside the letter keys. */
void show_help_page(const char *name);

/* For a host that already runs curses (cbreak, noecho, colour pairs 1 and 2
 * set up, a screen of at least 23 rows by 79 columns): create help_window,
 * show the page "contents", delete the window and repaint the host's screen.
 * On a screen too small for the window nothing is shown. */
void open_help_contents(void);

#ifdef __cplusplus
}
#endif

#endif

/* The help browser's public face: what a host program (the viewer, or the
 * game itself) needs to show help pages in a curses screen. Usable from C and
 * from C++; these three are the library's only global names.
 *
 * What every call expects of the host:
 * - curses runs, with cbreak() and noecho() input, on a screen of at least
 *   23 rows by 79 columns: the host's row 0 (a title line, say) and the help
 *   window of 22 rows by 78 columns at row 1, column 1.
 * - Colour pair 1 is set up for the window's frame (meant red on black) and
 *   pair 2 for the contents page's marker (meant blue on black). Pages draw
 *   with these pair numbers whatever they hold; without colours they are
 *   drawn plain.
 * - The help pages are files in the directory "help" under the current
 *   directory at the time of the call. The page "contents" is the one
 *   open_help_contents opens; the page "usehelp.ifo" is opened by the '?'
 *   key of every contents page, so a help set should have both.
 *
 * What the host gets while a call runs and after it:
 * - The call blocks until the player has left the help. Keys are read with
 *   wgetch(stdscr), one at a time, and waited for whatever input mode the
 *   host has set (nodelay, halfdelay, wtimeout, reads cut short by a signal,
 *   a terminal left non-blocking): while no key is there the browser sleeps
 *   in poll() on standard input, the input that initscr reads. The host's
 *   input mode is not changed, so it is exactly as before when the call
 *   returns.
 * - If the input is really gone (the terminal hung up, the input closed),
 *   every page is left at once and the call returns. Each call finds that
 *   out afresh: a later call works again once there is input.
 * - A resize while the help shows is followed (the help is drawn again once
 *   the terminal is big enough) and passed on: after the call, the host's
 *   next read gives KEY_RESIZE, so it can lay out its screen for the new
 *   size.
 * - Nothing made by curses is kept from one call to the next: the host may
 *   end curses and start it again (endwin, delscreen, newterm) between two
 *   calls.
 */
#ifndef TARVELHELP_BROWSER_H
#define TARVELHELP_BROWSER_H

#include <curses.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The one window of the help browser: 22 rows by 78 columns at screen row 1,
 * column 1; every page draws into it. open_help_contents makes its own for
 * the call, sets help_window to it, and deletes it at the end; a window that
 * the host had put here is neither drawn into nor deleted, and help_window
 * holds it again when the call returns. A host that calls show_help_page
 * itself makes the window (newwin(22, 78, 1, 1)) and deletes it. */
extern WINDOW *help_window;

/* Shows the page NAME in help_window and runs its keys until the user leaves
 * it and every page opened from it. A NAME without a "/" is looked up in the
 * directory "help"; without an extension it is tried as NAME.ifo, then as
 * NAME.cts. A page that is missing, bad or of another kind shows the error
 * page instead, which the space key leaves. Keys are read from stdscr: with
 * keypad(stdscr, TRUE) the arrow keys, Page Up, Page Down, Home and End work
 * beside the letter keys. On return help_window is cleared but not
 * necessarily refreshed, and the standard screen is not repainted: the
 * caller refreshes or redraws. Without a help_window (or a NAME) nothing is
 * shown. */
void show_help_page(const char *name);

/* The game's help key: makes the help window, shows the page "contents"
 * (help/contents.ifo, else help/contents.cts) until the player leaves it,
 * deletes the window and paints the host's standard screen again with
 * touchwin(stdscr) and wrefresh(stdscr). Windows of the host's own are the
 * host's to refresh after the call. On a screen smaller than 23 rows by 79
 * columns nothing is shown and the call returns at once. */
void open_help_contents(void);

#ifdef __cplusplus
}
#endif

#endif

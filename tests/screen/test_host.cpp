// A host program for screen tests: a curses screen of its own, into which the help browser
// opens its contents page the way the game does.
#include "browser.h"

#include <cstdio>
#include <cstdlib>

int main()
{
    SCREEN *screen = newterm(nullptr, stdout, stdin);
    if (!screen) {
        fprintf(stderr, "test_host: cannot start curses\n");
        exit(1);
    }
    cbreak();
    noecho();
    start_color();
    if (has_colors()) {
        init_pair(1, COLOR_RED, COLOR_BLACK);
        init_pair(2, COLOR_BLUE, COLOR_BLACK);
    }
    mvwaddstr(stdscr, 0, 0, "host screen");
    mvwaddstr(stdscr, 12, 20, "host text under the window");  // must come back when the help is left
    mvwaddstr(stdscr, 23, 0, "host bottom line");
    wrefresh(stdscr);
    open_help_contents();
    // One more key, so that a test can see the host's screen painted back before the end.
    wgetch(stdscr);
    endwin();
    delscreen(screen);
    exit(0);
}

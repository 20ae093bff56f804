// A host game in miniature: its own curses screen, into which the installed
// help browser opens the page "contents", as the game does on its help key.
#include <curses.h>

#include <cstdio>

#include "browser.h"

int main()
{
    SCREEN *screen = newterm(nullptr, stdout, stdin);
    if (screen == nullptr) {
        std::fprintf(stderr, "host: cannot start curses\n");
        return 1;
    }
    cbreak();
    noecho();
    start_color();
    init_pair(1, COLOR_RED, COLOR_BLACK);   // the help window's frame
    init_pair(2, COLOR_BLUE, COLOR_BLACK);  // the contents-page marker
    mvwaddstr(stdscr, 0, 0, "host game");
    wrefresh(stdscr);

    open_help_contents();

    // Back in the game: its screen is painted again; one more key ends it.
    mvwaddstr(stdscr, 23, 0, "host game again");
    wrefresh(stdscr);
    wgetch(stdscr);
    endwin();
    delscreen(screen);
    return 0;
}

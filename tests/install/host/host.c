#include <curses.h>
#include <tarvelhelp/browser.h>

int main(void)
{
    initscr();
    cbreak();
    noecho();
    start_color();
    init_pair(1, COLOR_RED, COLOR_BLACK);  /* the help window's frame */
    init_pair(2, COLOR_BLUE, COLOR_BLACK); /* the contents page's marker */
    mvaddstr(0, 0, "My game: ? for help, q to quit");
    refresh();
    for (int key = getch(); key != 'q' && key != ERR; key = getch()) {
        if (key == '?')
            open_help_contents(); /* returns when the player leaves the help */
    }
    endwin();
    return 0;
}

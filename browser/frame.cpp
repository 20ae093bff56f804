// The help window's frame, and the page shown in place of any page that
// cannot be shown.
#include "frame.h"

#include <curses.h>

#include "browser.h"
#include "geometry.h"
#include "keys.h"

namespace tarvelhelp {

void draw_help_frame()
{
    wattrset(help_window, A_NORMAL);
    wattron(help_window, COLOR_PAIR(FRAME_PAIR));
    wmove(help_window, FRAME_TOP_ROW, FRAME_LEFT_COLUMN);
    waddch(help_window, '+');
    whline(help_window, '-', PAGE_COLS);
    wmove(help_window, FRAME_BOTTOM_ROW, FRAME_LEFT_COLUMN);
    waddch(help_window, '+');
    whline(help_window, '-', PAGE_COLS);
    wmove(help_window, PAGE_FIRST_ROW, FRAME_LEFT_COLUMN);
    wvline(help_window, '|', PAGE_ROWS);
    wmove(help_window, FRAME_TOP_ROW, FRAME_RIGHT_COLUMN);
    waddch(help_window, '+');
    wmove(help_window, PAGE_FIRST_ROW, FRAME_RIGHT_COLUMN);
    wvline(help_window, '|', PAGE_ROWS);
    // The window's last cell: the character is placed though the cursor
    // cannot move past it, so the call reports failure.
    wmove(help_window, FRAME_BOTTOM_ROW, FRAME_RIGHT_COLUMN);
    waddch(help_window, '+');
    wattrset(help_window, A_NORMAL);
}

void show_error_page()
{
    draw_help_frame();
    wmove(help_window, 8, 13);
    waddstr(help_window, "The requested help file is either bad or missing.");
    wmove(help_window, 10, 17);
    waddstr(help_window, "Press <SPACE> to return to previous page.");
    touchwin(help_window);
    wrefresh(help_window);
    while (read_key() != ' ') {
    }
    wmove(help_window, 0, 0);
    wclrtobot(help_window);
    wrefresh(help_window);
}

}  // namespace tarvelhelp

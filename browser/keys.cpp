// The one key reader that every key loop of the help browser uses.
#include "keys.h"

#include <curses.h>

#include "browser.h"

namespace {

// A blocking read fails only when the input is gone (or, rarely, on an
// interrupted read); this many failures in a row mean it is gone.
constexpr int MAX_FAILED_READS = 16;

bool input_lost = false;
int failed_reads = 0;

// The screen size to draw for. The pages are laid out for a fixed size, so a
// shrinking terminal must not shrink the windows (curses would cut their
// cells away for good); the screen keeps this size, and is sent again in full
// when the terminal changes, so it is whole again once the size comes back.
int screen_rows = 0;
int screen_cols = 0;

void repaint_after_resize()
{
    if (LINES != screen_rows || COLS != screen_cols)
        resizeterm(screen_rows, screen_cols);
    touchwin(stdscr);
    wnoutrefresh(stdscr);
    if (help_window != nullptr) {
        touchwin(help_window);
        wnoutrefresh(help_window);
    }
    clearok(curscr, TRUE);
    doupdate();
}

}  // namespace

int read_key()
{
    if (screen_rows == 0) {
        screen_rows = LINES;
        screen_cols = COLS;
    }
    while (!input_lost) {
        int key = wgetch(stdscr);
        if (key == ERR) {
            if (++failed_reads < MAX_FAILED_READS)
                return ERR;
            input_lost = true;
            break;
        }
        failed_reads = 0;
        if (key != KEY_RESIZE)
            return key;
        repaint_after_resize();
    }
    return ' ';
}

// The one key reader that every key loop of the help browser uses.
#include "keys.h"

#include <curses.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>

#include "browser.h"
#include "geometry.h"
#include "size_notice.h"

namespace tarvelhelp {

namespace {

// A blocking read fails only when the input is gone (or, rarely, on an
// interrupted read); this many failures in a row mean it is gone.
constexpr int MAX_FAILED_READS = 16;

bool input_lost = false;
int failed_reads = 0;

// When the terminal shrinks, curses cuts every window down to the new size
// and the cells cut away are lost, though the pages draw each cell only once
// (the frame) and the host's screen is the host's. So a copy of the screen
// and of help_window is kept from the last time the terminal was big enough,
// and put back when it is big enough again.
struct saved_window {
    WINDOW *copy = nullptr;
    int cursor_row = 0;
    int cursor_col = 0;
};
saved_window saved_screen;
saved_window saved_help;

bool is_screen_big_enough()
{
    return LINES >= HELP_WINDOW_TOP + HELP_WINDOW_ROWS && COLS >= HELP_WINDOW_LEFT + HELP_WINDOW_COLS;
}

void copy_cells(WINDOW *from, WINDOW *to)
{
    int rows = std::min(getmaxy(from), getmaxy(to));
    int cols = std::min(getmaxx(from), getmaxx(to));
    copywin(from, to, 0, 0, 0, 0, rows - 1, cols - 1, FALSE);
}

void save_window(WINDOW *window, saved_window &saved)
{
    if (saved.copy == nullptr || getmaxy(saved.copy) != getmaxy(window) ||
        getmaxx(saved.copy) != getmaxx(window)) {
        if (saved.copy != nullptr)
            delwin(saved.copy);
        saved.copy = newpad(getmaxy(window), getmaxx(window));  // a pad fits any screen
        if (saved.copy == nullptr)
            return;
    }
    copy_cells(window, saved.copy);
    getyx(window, saved.cursor_row, saved.cursor_col);
}

void restore_window(WINDOW *window, const saved_window &saved)
{
    if (saved.copy == nullptr)
        return;
    copy_cells(saved.copy, window);
    wmove(window, saved.cursor_row, saved.cursor_col);
    touchwin(window);
    wnoutrefresh(window);
}

void save_screen()
{
    if (!is_screen_big_enough() || help_window == nullptr)
        return;
    save_window(stdscr, saved_screen);
    save_window(help_window, saved_help);
}

void repaint_after_resize()
{
    if (!is_screen_big_enough() || help_window == nullptr)
        return;  // nothing sane fits; wait for the terminal to grow again
    wresize(help_window, HELP_WINDOW_ROWS, HELP_WINDOW_COLS);
    mvwin(help_window, HELP_WINDOW_TOP, HELP_WINDOW_LEFT);
    restore_window(stdscr, saved_screen);
    restore_window(help_window, saved_help);
    clearok(curscr, TRUE);
    doupdate();
}

// Returns true if the terminal's size, as the kernel has it, is known.
bool get_terminal_size(int &rows, int &cols)
{
    for (int fd : {STDOUT_FILENO, STDIN_FILENO}) {
        winsize size{};
        if (ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
            rows = size.ws_row;
            cols = size.ws_col;
            return true;
        }
    }
    return false;
}

// Curses hears of a resize only when its signal interrupts a blocking read,
// so one that lands while a page draws goes unseen until the next resize.
// Returns true if the size curses has is stale; it is then brought up to
// date and KEY_RESIZE is queued for the next read.
bool catch_up_with_resize()
{
    int rows = 0;
    int cols = 0;
    if (!get_terminal_size(rows, cols) || !is_term_resized(rows, cols))
        return false;
    resizeterm(rows, cols);
    return true;
}

}  // namespace

int read_key()
{
    save_screen();
    while (!input_lost) {
        catch_up_with_resize();
        int key = wgetch(stdscr);
        if (key == ERR) {
            if (++failed_reads < MAX_FAILED_READS)
                return ERR;
            input_lost = true;
            break;
        }
        failed_reads = 0;
        if (key == KEY_RESIZE && !is_screen_big_enough())
            show_size_notice();
        else if (key == KEY_RESIZE)
            repaint_after_resize();
        else if (is_screen_big_enough() && !catch_up_with_resize())
            return key;
        // A key pressed while the terminal is too small is dropped: the page
        // would act on it and draw into windows that curses has cut down, and
        // the copy put back when the terminal grows would no longer match it.
        // So is one read while curses had a stale size: the screen the user
        // saw was not the page.
    }
    return ' ';
}

}  // namespace tarvelhelp

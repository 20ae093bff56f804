// The one key reader that every key loop of the help browser uses.
#include "keys.h"

#include <curses.h>

#include <algorithm>

#include "browser.h"
#include "geometry.h"
#include "loader.h"
#include "platform.h"
#include "size_notice.h"

namespace tarvelhelp {

namespace {

// A read that finds the input ready and still gets no key has met its end
// (a closed pipe or file, a terminal hung up); this many in a row mean it is
// gone. Only then: a read that timed out or was interrupted says nothing.
constexpr int MAX_EMPTY_READS = 16;

// Of the standard screen only what shows beside the window on the smallest
// terminal the help needs is kept: the host's title row, and the column and
// row around the window. Copying the whole screen would cost as much as the
// screen itself on a huge terminal, at every key.
constexpr int SAVED_SCREEN_ROWS = HELP_WINDOW_TOP + HELP_WINDOW_ROWS;
constexpr int SAVED_SCREEN_COLS = HELP_WINDOW_LEFT + HELP_WINDOW_COLS;

// The state of the outermost call now running, if any.
key_state *current_state = nullptr;

void copy_cells(WINDOW *from, WINDOW *to)
{
    int rows = std::min(getmaxy(from), getmaxy(to));
    int cols = std::min(getmaxx(from), getmaxx(to));
    copywin(from, to, 0, 0, 0, 0, rows - 1, cols - 1, FALSE);
}

// When the terminal shrinks, curses cuts every window down to the new size
// and the cells cut away are lost, though the pages draw each cell only once
// (the frame) and the host's screen is the host's. So a copy of help_window
// and of the screen around it is kept from the last time the terminal was
// big enough, and put back when it is big enough again.
void save_window(WINDOW *window, int rows, int cols, saved_window &saved)
{
    if (!saved.copy) {
        saved.copy.reset(newpad(rows, cols));  // a pad fits whatever the screen's size
        if (!saved.copy)
            return;
    }
    copy_cells(window, saved.copy.get());
    getyx(window, saved.cursor_row, saved.cursor_col);
}

void restore_window(WINDOW *window, const saved_window &saved)
{
    if (!saved.copy)
        return;
    copy_cells(saved.copy.get(), window);
    wmove(window, saved.cursor_row, saved.cursor_col);
    touchwin(window);
    wnoutrefresh(window);
}

// The pages change help_window between keys, so it is copied at every key;
// nothing in the browser writes to the standard screen, so its copy is taken
// once in each outermost call, and after a resize put back from that.
void save_screen(key_state &state)
{
    if (!does_help_window_fit() || help_window == nullptr)
        return;
    if (!state.screen.copy)
        save_window(stdscr, SAVED_SCREEN_ROWS, SAVED_SCREEN_COLS, state.screen);
    save_window(help_window, HELP_WINDOW_ROWS, HELP_WINDOW_COLS, state.window);
}

void repaint_after_resize(const key_state &state)
{
    if (!does_help_window_fit() || help_window == nullptr)
        return;  // nothing sane fits; wait for the terminal to grow again
    wresize(help_window, HELP_WINDOW_ROWS, HELP_WINDOW_COLS);
    mvwin(help_window, HELP_WINDOW_TOP, HELP_WINDOW_LEFT);
    restore_window(stdscr, state.screen);
    restore_window(help_window, state.window);
    clearok(curscr, TRUE);
    doupdate();
}

// Returns true if the size curses has was stale; it is then brought up to
// date and KEY_RESIZE is queued for the next read.
bool catch_up_with_resize(key_state &state)
{
    if (!catch_up_with_terminal_size())
        return false;
    state.resized = true;
    return true;
}

int read_key(key_state &state)
{
    save_screen(state);
    bool was_ready = false;  // the last wait found input to read
    while (!state.input_gone) {
        catch_up_with_resize(state);
        int key = wgetch(stdscr);
        if (key == ERR) {
            if (was_ready && ++state.empty_reads >= MAX_EMPTY_READS)
                break;
            input_wait found = wait_for_input();
            if (found == input_wait::gone)
                break;
            was_ready = found == input_wait::ready;
            continue;
        }
        state.empty_reads = 0;
        was_ready = false;
        if (key == KEY_RESIZE) {
            take_new_screen_size();
            state.resized = true;
            if (does_help_window_fit())
                repaint_after_resize(state);
            else
                show_size_notice();
        } else if (does_help_window_fit() && !catch_up_with_resize(state)) {
            return key;
        }
        // A key pressed while the terminal is too small is dropped: the page
        // would act on it and draw into windows that curses has cut down, and
        // the copy put back when the terminal grows would no longer match it.
        // So is one read while curses had a stale size: the screen the user
        // saw was not the page.
    }
    state.input_gone = true;
    return ' ';
}

}  // namespace

key_session::key_session()
{
    if (current_state != nullptr)
        return;
    outermost = true;
    current_state = &state;
}

key_session::~key_session()
{
    if (!outermost)
        return;
    current_state = nullptr;
    // The host's layout was made for the old size: its next read tells it.
    if (state.resized)
        ungetch(KEY_RESIZE);
}

int read_key()
{
    if (current_state != nullptr)
        return read_key(*current_state);
    // Outside any page (no caller does this): a state for this one read.
    key_state state;
    return read_key(state);
}

}  // namespace tarvelhelp

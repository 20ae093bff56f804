// Info pages: read the whole page, then scroll it.
#include "info_page.h"

#include <curses.h>

#include "browser.h"
#include "frame.h"
#include "info_reader.h"
#include "keys.h"
#include "page_text.h"

namespace tarvelhelp {

namespace {

constexpr int TEXT_ROWS = 20;        // window rows 1 to 20
constexpr int FRAME_COLUMN = 77;     // erased by each row's clear, so drawn again
constexpr int LONG_STEP = 10;        // J and K

void draw_info_rows(const info_page &page, int first)
{
    const int count = static_cast<int>(page.lines.size());
    for (int r = 0; r < TEXT_ROWS && first + r < count; ++r) {
        draw_page_text(r + 1, page.lines[first + r]);
        wclrtoeol(help_window);
        wattrset(help_window, A_NORMAL);
        wattron(help_window, COLOR_PAIR(1));
        wmove(help_window, r + 1, FRAME_COLUMN);
        waddch(help_window, '|');
        wattrset(help_window, A_NORMAL);
    }
}

// While an info page shows, curses leaves the terminal's cursor where its last
// change put it instead of moving it back to the window's cursor after every
// screen: nothing on an info page marks a place, and the move was bytes and
// work on every key. The contents page rests its cursor on its marker, so the
// window gets the usual behaviour back when the page is left, on every path.
struct cursor_left_alone {
    cursor_left_alone() { leaveok(help_window, TRUE); }
    ~cursor_left_alone() { leaveok(help_window, FALSE); }
    cursor_left_alone(const cursor_left_alone &) = delete;
    cursor_left_alone &operator=(const cursor_left_alone &) = delete;
};

// The first shown line after KEY: never before the top, and never so far
// that the last screen would end before the last page line.
int scroll_info_page(int key, int first, int count)
{
    switch (key) {
    case 'k':
        return first > 0 ? first - 1 : first;
    case 'K':
        return first > LONG_STEP ? first - LONG_STEP : 0;
    case 'j':
        return first < count - TEXT_ROWS ? first + 1 : first;
    case 'J':
        if (first < count - TEXT_ROWS - LONG_STEP)
            return first + LONG_STEP;
        return count - TEXT_ROWS < 0 ? 0 : count - TEXT_ROWS;
    default:
        return first;
    }
}

}  // namespace

void show_info_page(std::FILE *stream)
{
    const info_page page = read_info_page(stream);
    if (!is_good(page.fault)) {
        show_error_page();
        return;
    }
    const int count = static_cast<int>(page.lines.size());
    int first = 0;
    idlok(help_window, TRUE);  // a scrolled page moves rows on the terminal, not redraws them
    const cursor_left_alone cursor;
    draw_help_frame();
    for (;;) {
        draw_info_rows(page, first);
        touchwin(help_window);
        wrefresh(help_window);
        int key = read_key();
        if (key == ' ' || key == 'h')
            return;
        first = scroll_info_page(key, first, count);
    }
}

}  // namespace tarvelhelp

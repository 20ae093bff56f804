// Info pages: read the whole page, then scroll it.
#include "info_page.h"

#include <curses.h>

#include "browser.h"
#include "frame.h"
#include "geometry.h"
#include "info_reader.h"
#include "keys.h"
#include "page_text.h"

namespace tarvelhelp {

namespace {

constexpr int TEXT_ROWS = PAGE_ROWS;
constexpr int LONG_STEP = 10;  // J and K

void draw_info_rows(const info_page &page, int first)
{
    const int count = static_cast<int>(page.lines.size());
    for (int r = 0; r < TEXT_ROWS && first + r < count; ++r) {
        const int row = PAGE_FIRST_ROW + r;
        const int end = draw_page_text(row, page.lines[first + r]);
        // What a longer line left in this row goes, up to the frame and not
        // into it: the frame stays as the page first drew it.
        if (end <= PAGE_LAST_COLUMN) {
            wmove(help_window, row, end);
            whline(help_window, ' ', PAGE_LAST_COLUMN - end + 1);
        }
    }
}

// Nothing on an info page marks a place, so the cursor is hidden while one
// shows, and curses leaves the terminal's cursor where its last change put it
// instead of moving it back to the window's cursor after every screen (bytes
// and work on every key). The contents page rests its cursor on its marker,
// so both come back as they were when the page is left, on every path.
struct cursor_hidden {
    int visibility = curs_set(0);  // ERR on a terminal that cannot hide it
    cursor_hidden() { leaveok(help_window, TRUE); }
    ~cursor_hidden()
    {
        leaveok(help_window, FALSE);
        if (visibility != ERR)
            curs_set(visibility);
    }
    cursor_hidden(const cursor_hidden &) = delete;
    cursor_hidden &operator=(const cursor_hidden &) = delete;
};

// The first shown line after KEY: never before the top, and never so far
// that the last screen would end before the last page line. The keypad's
// keys, when the host turns keypad mode on, do what their letters do.
int scroll_info_page(int key, int first, int count)
{
    const int last_screen = count - TEXT_ROWS < 0 ? 0 : count - TEXT_ROWS;
    switch (key) {
    case 'k':
    case KEY_UP:
        return first > 0 ? first - 1 : first;
    case 'K':
    case KEY_PPAGE:
        return first > LONG_STEP ? first - LONG_STEP : 0;
    case 'j':
    case KEY_DOWN:
        return first < count - TEXT_ROWS ? first + 1 : first;
    case 'J':
    case KEY_NPAGE:
        return first < count - TEXT_ROWS - LONG_STEP ? first + LONG_STEP : last_screen;
    case KEY_HOME:
        return 0;
    case KEY_END:
        return last_screen;
    default:
        return first;
    }
}

bool is_leave_key(int key) { return key == ' ' || key == 'h' || key == KEY_LEFT; }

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
    const cursor_hidden cursor;
    draw_help_frame();
    for (;;) {
        draw_info_rows(page, first);
        touchwin(help_window);
        wrefresh(help_window);
        int key = read_key();
        if (is_leave_key(key))
            return;
        first = scroll_info_page(key, first, count);
    }
}

}  // namespace tarvelhelp

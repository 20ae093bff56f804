// Contents pages: a menu whose entries open further pages, nested.
#include "contents_page.h"

#include <curses.h>

#include "browser.h"
#include "contents_reader.h"
#include "frame.h"
#include "geometry.h"
#include "keys.h"
#include "page_name.h"
#include "page_text.h"

namespace tarvelhelp {

namespace {

constexpr int MARKER_COLUMN = PAGE_FIRST_COLUMN;  // the first blank of a description's indent

void draw_contents_page(const contents_page &page)
{
    draw_help_frame();
    for (std::size_t i = 0; i < page.display.size(); ++i)
        draw_page_text(PAGE_FIRST_ROW + static_cast<int>(i), page.display[i].text);
}

void draw_marker(int row)
{
    wattrset(help_window, A_NORMAL);
    wattron(help_window, COLOR_PAIR(MARKER_PAIR));
    wmove(help_window, PAGE_FIRST_ROW + row, MARKER_COLUMN);
    waddch(help_window, '>');
    // The cursor rests on the marker.
    wmove(help_window, PAGE_FIRST_ROW + row, MARKER_COLUMN);
    wattrset(help_window, A_NORMAL);
}

void erase_marker(int row)
{
    wmove(help_window, PAGE_FIRST_ROW + row, MARKER_COLUMN);
    waddch(help_window, ' ');
}

// The keypad's keys, when the host turns keypad mode on, do what their
// letters do: Left is h, Down and Up are j and k, Right and the keypad's
// Enter are l; Home and End mark the first and the last entry.
bool is_leave_key(int key) { return key == ' ' || key == 'h' || key == KEY_LEFT; }
bool is_open_key(int key)
{
    return key == 'l' || key == '\r' || key == '\n' || key == KEY_RIGHT || key == KEY_ENTER;
}

// The entry marked after KEY, from CURRENT on a menu whose last entry is LAST.
int move_marker(int key, int current, int last)
{
    switch (key) {
    case 'j':
    case KEY_DOWN:
        return current < last ? current + 1 : current;
    case 'k':
    case KEY_UP:
        return current > 0 ? current - 1 : current;
    case KEY_HOME:
        return 0;
    case KEY_END:
        return last;
    default:
        return current;
    }
}

// The menu of a page with at least one link; returns when the user leaves.
void run_contents_menu(const contents_page &page)
{
    const int last = count_linked_entries(page) - 1;
    int current = 0;
    for (;;) {
        const int row = page.entries[current].first_row;
        draw_marker(row);
        touchwin(help_window);
        wrefresh(help_window);
        int key = read_key();
        if (is_leave_key(key))
            return;
        if (const int next = move_marker(key, current, last); next != current) {
            erase_marker(row);
            current = next;
        } else if (is_open_key(key) || key == '?') {
            show_help_page(key == '?' ? USING_HELP_PAGE : page.entries[current].link.c_str());
            draw_contents_page(page);
        }
    }
}

}  // namespace

void show_contents_page(std::FILE *stream)
{
    const contents_page page = read_contents_page(stream);
    if (!is_good(page.fault)) {
        show_error_page();
    } else {
        draw_contents_page(page);
        if (count_linked_entries(page) == 0) {
            touchwin(help_window);
            wrefresh(help_window);
            while (!is_leave_key(read_key())) {
            }
        } else {
            run_contents_menu(page);
        }
    }
}

}  // namespace tarvelhelp

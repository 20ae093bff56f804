// Contents pages: a menu whose entries open further pages, nested.
#include "contents_page.h"

#include <curses.h>

#include "browser.h"
#include "contents_reader.h"
#include "frame.h"
#include "keys.h"
#include "page_text.h"

namespace tarvelhelp {

namespace {

constexpr const char *USING_HELP_PAGE = "usehelp.ifo";
constexpr int MARKER_COLUMN = 1;  // the first blank of a description's indent

void draw_contents_page(const contents_page &page)
{
    draw_help_frame();
    for (std::size_t i = 0; i < page.display.size(); ++i)
        draw_page_text(static_cast<int>(i) + 1, page.display[i]);
}

void draw_marker(int row)
{
    wattrset(help_window, A_NORMAL);
    wattron(help_window, COLOR_PAIR(2));
    wmove(help_window, row + 1, MARKER_COLUMN);
    waddch(help_window, '>');
    // The cursor rests on the marker.
    wmove(help_window, row + 1, MARKER_COLUMN);
    wattrset(help_window, A_NORMAL);
}

void erase_marker(int row)
{
    wmove(help_window, row + 1, MARKER_COLUMN);
    waddch(help_window, ' ');
}

bool is_leave_key(int key) { return key == ' ' || key == 'h'; }

// The menu of a page with at least one link; returns when the user leaves.
void run_contents_menu(const contents_page &page)
{
    const int last = static_cast<int>(page.links.size()) - 1;
    int current = 0;
    for (;;) {
        const int row = page.entry_rows[current];
        draw_marker(row);
        touchwin(help_window);
        wrefresh(help_window);
        int key = read_key();
        if (is_leave_key(key))
            return;
        if (key == 'j' && current < last) {
            erase_marker(row);
            ++current;
        } else if (key == 'k' && current > 0) {
            erase_marker(row);
            --current;
        } else if (key == 'l' || key == '\r' || key == '\n' || key == '?') {
            show_help_page(key == '?' ? USING_HELP_PAGE : page.links[current].c_str());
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
        if (page.links.empty()) {
            touchwin(help_window);
            wrefresh(help_window);
            while (!is_leave_key(read_key())) {
            }
        } else {
            run_contents_menu(page);
        }
    }
    wmove(help_window, 0, 0);
    wclrtobot(help_window);
    wrefresh(help_window);
}

}  // namespace tarvelhelp

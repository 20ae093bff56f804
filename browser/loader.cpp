// The page loader: page names to files, files to the page kind that shows them.
#include <curses.h>

#include <cstdio>

#include "browser.h"
#include "contents_page.h"
#include "frame.h"
#include "geometry.h"
#include "info_page.h"
#include "page_name.h"
#include "page_stream.h"

WINDOW *help_window = nullptr;

namespace tarvelhelp {
namespace {

void clear_help_window()
{
    wmove(help_window, 0, 0);
    wclrtobot(help_window);
}

}  // namespace
}  // namespace tarvelhelp

using namespace tarvelhelp;

void show_help_page(const char *name)
{
    // Every page draws into the window; a host that has none gets nothing.
    if (help_window == nullptr || name == nullptr)
        return;
    clear_help_window();
    for (const page_file &file : resolve_page_name(name)) {
        page_stream stream = open_page_file(file.path);
        if (!stream)
            continue;
        if (file.kind == page_kind::info)
            show_info_page(stream.get());
        else
            show_contents_page(stream.get());
        stream.reset();
        clear_help_window();
        return;
    }
    show_error_page();
}

void open_help_contents()
{
    // Every page draws into the window without asking its size.
    if (LINES < HELP_WINDOW_TOP + HELP_WINDOW_ROWS || COLS < HELP_WINDOW_LEFT + HELP_WINDOW_COLS)
        return;
    help_window = newwin(HELP_WINDOW_ROWS, HELP_WINDOW_COLS, HELP_WINDOW_TOP, HELP_WINDOW_LEFT);
    if (help_window == nullptr)
        return;
    show_help_page("contents");
    clear_help_window();
    wrefresh(help_window);
    delwin(help_window);
    help_window = nullptr;
    touchwin(stdscr);
    wrefresh(stdscr);
}

// The page loader: page names to files, files to the page kind that shows
// them; and the help window's lifetime around the outermost page.
#include "loader.h"

#include <curses.h>

#include <cstdio>

#include "browser.h"
#include "contents_page.h"
#include "frame.h"
#include "geometry.h"
#include "info_page.h"
#include "keys.h"
#include "page_name.h"
#include "page_stream.h"

WINDOW *help_window = nullptr;

namespace tarvelhelp {
namespace {

int page_depth = 0;  // calls of show_help_page running, each inside the one before

// One level of nesting for as long as it lives.
struct nesting_level {
    nesting_level() { ++page_depth; }
    ~nesting_level() { --page_depth; }
    nesting_level(const nesting_level &) = delete;
    nesting_level &operator=(const nesting_level &) = delete;
};

void clear_help_window()
{
    wmove(help_window, 0, 0);
    wclrtobot(help_window);
}

// help_window for the length of one show_in_help_window, made and deleted
// here on every path; the value it had before is put back.
struct window_lent {
    WINDOW *before = help_window;
    explicit window_lent(WINDOW *window) { help_window = window; }
    ~window_lent()
    {
        clear_help_window();
        wrefresh(help_window);
        delwin(help_window);
        help_window = before;
    }
    window_lent(const window_lent &) = delete;
    window_lent &operator=(const window_lent &) = delete;
};

}  // namespace

bool does_help_window_fit()
{
    return LINES >= HELP_WINDOW_TOP + HELP_WINDOW_ROWS && COLS >= HELP_WINDOW_LEFT + HELP_WINDOW_COLS;
}

bool show_in_help_window(const char *name)
{
    if (!does_help_window_fit())
        return false;
    WINDOW *window = newwin(HELP_WINDOW_ROWS, HELP_WINDOW_COLS, HELP_WINDOW_TOP, HELP_WINDOW_LEFT);
    if (window == nullptr)
        return false;
    {
        const window_lent lent(window);
        show_help_page(name);
    }
    // The host's screen comes back over the place where the window was.
    touchwin(stdscr);
    wrefresh(stdscr);
    return true;
}

}  // namespace tarvelhelp

using namespace tarvelhelp;

void show_help_page(const char *name)
{
    // Every page draws into the window; a host that has none gets nothing.
    if (help_window == nullptr || name == nullptr)
        return;
    const key_session keys;
    clear_help_window();
    if (page_depth == MAX_PAGE_DEPTH) {
        show_error_page();
        return;
    }
    const nesting_level level;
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
        // A contents page is left blank on the terminal too, as the error page
        // is; an info page's last screen stays there until the caller draws.
        if (file.kind == page_kind::contents)
            wrefresh(help_window);
        return;
    }
    show_error_page();
}

void open_help_contents()
{
    show_in_help_window(CONTENTS_PAGE);
}

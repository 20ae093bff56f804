// The one key reader that every key loop of the help browser uses.
#pragma once

#include <curses.h>

#include <memory>

namespace tarvelhelp {

struct window_deleter {
    void operator()(WINDOW *window) const { delwin(window); }
};
using window_ptr = std::unique_ptr<WINDOW, window_deleter>;

// A copy of the cells of a window, and its cursor, for putting it back after
// the terminal has shrunk and grown again.
struct saved_window {
    window_ptr copy;
    int cursor_row = 0;
    int cursor_col = 0;
};

// What the key reader knows during one outermost call of the browser, and
// only then: whether the input is gone, whether the terminal was resized, and
// the copies for repainting after a resize. It lives on the stack of that
// call, so nothing of it outlives the curses screen it was made for: a host
// may end curses and start it again between two calls.
struct key_state {
    bool input_gone = false;
    int empty_reads = 0;  // reads in a row that found the input ready and got no key
    bool resized = false;
    saved_window screen;  // the part of the standard screen that shows beside the window
    saved_window window;  // help_window
};

// Held by every call of show_help_page. The outermost one sets up a fresh
// key_state for the pages below it; when it goes, the copies go, and a resize
// seen meanwhile is passed on to the host as a KEY_RESIZE waiting for its
// next read. The calls nested inside find the state in place and use it.
struct key_session {
    key_session();
    ~key_session();
    key_session(const key_session &) = delete;
    key_session &operator=(const key_session &) = delete;

    key_state state;
    bool outermost = false;
};

// The next key from the standard screen. It waits for one whatever the host's
// input mode (blocking, nodelay, halfdelay, a timeout, reads interrupted by
// signals, a terminal left non-blocking), without changing that mode and
// without spinning, so it never gives ERR. While the terminal is too small for
// the help window, keys are read and dropped until it is big enough again.
// Once the input is really gone (hung up, closed) every call gives the space
// key at once, which leaves every page, so each level unwinds and the
// outermost call returns.
int read_key();

}  // namespace tarvelhelp

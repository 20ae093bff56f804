// What the browser asks of the system beyond curses, one source file per
// platform: the terminal's size after a resize, waiting for input, and how
// page text decodes.
#pragma once

namespace tarvelhelp {

// If the size that curses has for the screen is stale, brings it up to the
// terminal's size now, queues KEY_RESIZE for the next read and returns true.
bool catch_up_with_terminal_size();

// After a read gave KEY_RESIZE: makes curses take the terminal's new size, if
// it has not taken it already.
void take_new_screen_size();

// What a wait for input found.
enum class input_wait {
    ready,        // something to read: a key, or the end of the input
    interrupted,  // a signal (a resize, or the host's own), or an event that may be no key
    gone,         // the input is closed or hung up
};

// Called after a read gave no key. The host's mode may let reads time out or
// return at once (nodelay, halfdelay, a timeout on stdscr), a signal may have
// cut the read short, or the terminal may have been left non-blocking: so
// wait, without a timeout, until there is input to read or none can come,
// and leave the host's mode alone.
input_wait wait_for_input();

// Whether page text is decoded as UTF-8 (the C library's character set).
bool is_utf8_locale();

// The screen cells that the character WC takes: 0 for one that joins the
// character before it, -1 for one that cannot be shown.
int get_char_width(wchar_t wc);

}  // namespace tarvelhelp

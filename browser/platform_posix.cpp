// The browser's terminal and character set on POSIX systems, with ncurses.
#include "platform.h"

#include <curses.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <cwchar>
#include <initializer_list>

namespace tarvelhelp {

namespace {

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

}  // namespace

// Curses hears of a resize only when its signal interrupts a blocking read,
// so one that lands while a page draws goes unseen until the next resize.
bool catch_up_with_terminal_size()
{
    int rows = 0;
    int cols = 0;
    if (!get_terminal_size(rows, cols) || !is_term_resized(rows, cols))
        return false;
    resizeterm(rows, cols);  // queues KEY_RESIZE
    return true;
}

// ncurses has resized the screen before it gives KEY_RESIZE.
void take_new_screen_size() {}

input_wait wait_for_input()
{
    pollfd input{STDIN_FILENO, POLLIN, 0};
    if (poll(&input, 1, -1) < 0)
        // Any other failure cannot last: the next read is counted as if the
        // input had been ready, so a lasting one ends in "gone".
        return errno == EINTR ? input_wait::interrupted : input_wait::ready;
    if ((input.revents & POLLNVAL) != 0 ||
        ((input.revents & (POLLHUP | POLLERR)) != 0 && (input.revents & POLLIN) == 0))
        return input_wait::gone;
    return input_wait::ready;
}

bool is_utf8_locale() { return std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0; }

int get_char_width(wchar_t wc) { return wcwidth(wc); }

}  // namespace tarvelhelp

// The browser's console and character set on Windows, with PDCurses.
#include "platform.h"

#include <curses.h>
#include <locale.h>
#include <windows.h>

#include <cwctype>

namespace tarvelhelp {

// The console queues a resize among the keys, so wgetch gives KEY_RESIZE for
// every one: none is missed.
bool catch_up_with_terminal_size() { return false; }

// PDCurses gives KEY_RESIZE and leaves taking the console's new size to the
// program.
void take_new_screen_size() { resize_term(0, 0); }

// PDCurses reads the console's input queue, which has no end; and not every
// event in it is a key (a key's release, the mouse, the focus), so one that
// gives no key says nothing about the input. Only a console that is gone
// ends the wait for good.
input_wait wait_for_input()
{
    HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    if (input == nullptr || input == INVALID_HANDLE_VALUE)
        return input_wait::gone;
    if (WaitForSingleObject(input, INFINITE) != WAIT_OBJECT_0)
        return input_wait::gone;
    return input_wait::interrupted;
}

bool is_utf8_locale() { return ___lc_codepage_func() == CP_UTF8; }

// PDCurses gives every character one cell of its own: it has no wide or
// combining characters.
int get_char_width(wchar_t wc) { return std::iswcntrl(static_cast<wint_t>(wc)) ? -1 : 1; }

}  // namespace tarvelhelp

// The keys that people press by habit (arrows, Page Up and Down, Home, End)
// read as one key code each, not as the bytes of an escape sequence.
#include "keypad.h"

#include <curses.h>

namespace tarvelhelp {

namespace {

#ifdef NCURSES_VERSION
// The terminal's description names one sequence per key, the one it sends in
// keypad mode; but a terminal put back into its normal mode (by a program run
// before, or one that ignores the switch) sends another, and Home and End
// differ from one terminal to the next. These are the common ones.
struct key_sequence {
    const char *bytes;
    int key;
};
constexpr key_sequence OTHER_SEQUENCES[] = {
    {"\033[A", KEY_UP},   {"\033OA", KEY_UP},     {"\033[B", KEY_DOWN}, {"\033OB", KEY_DOWN},
    {"\033[C", KEY_RIGHT}, {"\033OC", KEY_RIGHT}, {"\033[D", KEY_LEFT}, {"\033OD", KEY_LEFT},
    {"\033[H", KEY_HOME}, {"\033OH", KEY_HOME},   {"\033[1~", KEY_HOME}, {"\033[7~", KEY_HOME},
    {"\033[F", KEY_END},  {"\033OF", KEY_END},    {"\033[4~", KEY_END},  {"\033[8~", KEY_END},
    {"\033[5~", KEY_PPAGE}, {"\033[6~", KEY_NPAGE}, {"\033OM", KEY_ENTER},
};
#endif

}  // namespace

void enable_keypad()
{
    keypad(stdscr, TRUE);
#ifdef NCURSES_VERSION
    // A sequence that the terminal's description gives a meaning (a function
    // key on some terminal, say) keeps it.
    for (const key_sequence &sequence : OTHER_SEQUENCES)
        if (key_defined(sequence.bytes) == 0)
            define_key(sequence.bytes, sequence.key);
#endif
}

}  // namespace tarvelhelp

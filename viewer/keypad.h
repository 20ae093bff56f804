// The keys that people press by habit (arrows, Page Up and Down, Home, End)
// read as one key code each, not as the bytes of an escape sequence.
#pragma once

namespace tarvelhelp {

// Turns on keypad mode for the standard screen, which the help browser reads
// its keys from, and teaches curses the other sequences that terminals send
// for these keys.
void enable_keypad();

}  // namespace tarvelhelp

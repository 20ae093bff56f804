// The one key reader that every key loop of the help browser uses.
#pragma once

namespace tarvelhelp {

// The next key from the standard screen, blocking. A failed read gives ERR,
// which no loop acts on. While the terminal is too small for the help
// window, keys are read and dropped until it is big enough again. Once the
// terminal can deliver no more keys (hung up, input closed) every call gives
// the space key at once, which leaves every page, so each level unwinds and
// the program ends normally.
int read_key();

}  // namespace tarvelhelp

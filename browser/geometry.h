// Where the help window stands on the screen. No curses here.
#pragma once

namespace tarvelhelp {

constexpr int HELP_WINDOW_ROWS = 22;
constexpr int HELP_WINDOW_COLS = 78;
constexpr int HELP_WINDOW_TOP = 1;  // row 0 is left to the host's title line
constexpr int HELP_WINDOW_LEFT = 1;

}  // namespace tarvelhelp

// Where the help window stands on the screen, where its frame and page area
// lie inside it, and the colour pair of each role. No curses here: the page
// readers take their limits from the page area too.
#pragma once

namespace tarvelhelp {

constexpr int HELP_WINDOW_ROWS = 22;
constexpr int HELP_WINDOW_COLS = 78;
constexpr int HELP_WINDOW_TOP = 1;  // row 0 is left to the host's title line
constexpr int HELP_WINDOW_LEFT = 1;

// The frame is the window's outermost ring of cells.
constexpr int FRAME_TOP_ROW = 0;
constexpr int FRAME_BOTTOM_ROW = HELP_WINDOW_ROWS - 1;
constexpr int FRAME_LEFT_COLUMN = 0;
constexpr int FRAME_RIGHT_COLUMN = HELP_WINDOW_COLS - 1;

// The page area: every cell inside the frame.
constexpr int PAGE_ROWS = HELP_WINDOW_ROWS - 2;
constexpr int PAGE_COLS = HELP_WINDOW_COLS - 2;
constexpr int PAGE_FIRST_ROW = FRAME_TOP_ROW + 1;
constexpr int PAGE_FIRST_COLUMN = FRAME_LEFT_COLUMN + 1;
constexpr int PAGE_LAST_COLUMN = FRAME_RIGHT_COLUMN - 1;

// Page text is drawn with its tabs expanded to stops this many window columns
// apart, where curses itself would put them.
constexpr int TAB_STOP = 8;

// The colour pair of each role; the host or the viewer sets them up.
constexpr short FRAME_PAIR = 1;   // the frame, red on black
constexpr short MARKER_PAIR = 2;  // the contents-page marker, blue on black

}  // namespace tarvelhelp

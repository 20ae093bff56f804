// Drawing one line of page text into the page area of help_window.
#pragma once

#include <string_view>

namespace tarvelhelp {

// Draws TEXT at window row ROW from column 1 in the current attribute, and
// never past column 76: page text cannot touch the frame or the next row.
// Control characters are shown as ^X, tabs as blanks to the next tab stop,
// and every byte that is not part of a valid character of the locale as one
// replacement character; so is every character that would change how the
// text around it shows (bidirectional and other invisible format controls).
// Returns the column after the last cell drawn.
int draw_page_text(int row, std::string_view text);

}  // namespace tarvelhelp

// The help window's frame, and the page shown in place of any page that
// cannot be shown.
#pragma once

namespace tarvelhelp {

// Draws the frame in colour pair 1; the page area is left as it was and the
// window's attribute is left normal. Nothing is refreshed.
void draw_help_frame();

// Tells the user that the page is bad or missing and waits for the space key;
// returns with the window blank, on the terminal too.
void show_error_page();

}  // namespace tarvelhelp

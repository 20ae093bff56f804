// Contents pages: a menu whose entries open further pages, nested.
#pragma once

#include <cstdio>

namespace tarvelhelp {

// Shows the contents page read from STREAM (left open) and runs its menu
// until the user leaves it; a bad page shows the error page instead. Leaves
// its last screen in the window: the loader clears it.
void show_contents_page(std::FILE *stream);

}  // namespace tarvelhelp

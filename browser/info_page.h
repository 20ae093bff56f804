// Info pages: read the whole page, then scroll it.
#pragma once

#include <cstdio>

namespace tarvelhelp {

// Shows the info page read from STREAM (left open) and runs its keys until
// the user leaves it; a bad page shows the error page instead.
void show_info_page(std::FILE *stream);

}  // namespace tarvelhelp

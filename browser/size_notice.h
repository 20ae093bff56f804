// The notice shown in place of the help while the terminal is too small for it.
#pragma once

namespace tarvelhelp {

// Covers the whole terminal with a notice, from its top-left corner, of the
// terminal's size and the size the help needs, in as much of it as fits:
// a sentence, a shorter one, the bare sizes, or what fits of them. The
// windows are not touched, so they can be shown again as they were once the
// terminal is big enough.
void show_size_notice();

}  // namespace tarvelhelp

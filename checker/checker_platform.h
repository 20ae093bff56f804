// What the checker asks of the system beyond the C++ library, one source file
// per platform: which file an open stream reads, and how wide the viewer
// draws a character.
#pragma once

#include <cstdio>
#include <optional>
#include <string>

namespace tarvelhelp {

// What tells the file that STREAM reads from every other file, however its
// path was spelled (through "..", a symbolic or a hard link); none when the
// system does not say.
std::optional<std::string> find_file_identity(std::FILE *stream);

// The screen cells that the viewer on this platform gives the character C
// when it decodes page text as UTF-8: 0 for one that joins the character
// before it, -1 for one that cannot be shown.
int measure_char_width(char32_t c);

}  // namespace tarvelhelp

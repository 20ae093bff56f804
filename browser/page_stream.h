// Reading a page file a character at a time, the same on every platform.
#pragma once

#include <cstdio>

// The next character of STREAM, or EOF at its end (a read error counts as the
// end). A CR LF pair arrives as one line feed, so files with either line end
// read alike; a lone CR arrives as itself.
int read_page_char(std::FILE *stream);

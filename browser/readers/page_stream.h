// Reading a page file a character at a time, the same on every platform.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

namespace tarvelhelp {

struct stream_closer {
    void operator()(std::FILE *stream) const { std::fclose(stream); }
};
using page_stream = std::unique_ptr<std::FILE, stream_closer>;

// Opens the page file PATH for reading, or gives null with errno saying why.
// Only a regular file holds a page, and nothing else is ever opened: a
// directory counts as a file that cannot be opened (EISDIR), and so does a
// FIFO, a device or a socket (ENODEV). Every byte reaches the reader as it
// stands on every platform (0x1A too); read_page_char folds CR LF.
page_stream open_page_file(const std::string &path);

// The next character of STREAM, or EOF at its end (a read error counts as the
// end). A CR LF pair arrives as one line feed, so files with either line end
// read alike; a lone CR arrives as itself.
int read_page_char(std::FILE *stream);

}  // namespace tarvelhelp

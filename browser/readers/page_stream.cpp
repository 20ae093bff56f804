// Reading a page file a character at a time, the same on every platform.
#include "page_stream.h"

#include "platform_file.h"

namespace tarvelhelp {

page_stream open_page_file(const std::string &path)
{
    return page_stream(open_regular_file(path.c_str()));
}

int read_page_char(std::FILE *stream)
{
    int c = read_byte_unlocked(stream);
    if (c != '\r')
        return c;
    // Page files are opened in binary, where nothing folds CR LF, so fold it
    // here; a lone CR stays a CR, and the character after it is read again
    // next time.
    int next = read_byte_unlocked(stream);
    if (next == '\n')
        return '\n';
    if (next != EOF)
        std::ungetc(next, stream);
    return '\r';
}

}  // namespace tarvelhelp

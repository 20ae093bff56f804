// Reading a page file a character at a time, the same on every platform.
#include "page_stream.h"

int read_page_char(std::FILE *stream)
{
    int c = std::getc(stream);
    if (c != '\r')
        return c;
    // Text streams here do not fold CR LF, so fold it ourselves; a lone CR
    // stays a CR, and the character after it is read again next time.
    int next = std::getc(stream);
    if (next == '\n')
        return '\n';
    if (next != EOF)
        std::ungetc(next, stream);
    return '\r';
}

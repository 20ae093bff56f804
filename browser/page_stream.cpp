// Reading a page file a character at a time, the same on every platform.
#include "page_stream.h"

#include <sys/stat.h>

#include <cerrno>

page_stream open_page_file(const std::string &path)
{
    page_stream stream(std::fopen(path.c_str(), "r"));
    struct stat status;
    if (stream && (fstat(fileno(stream.get()), &status) != 0 || S_ISDIR(status.st_mode))) {
        stream.reset();
        errno = EISDIR;
    }
    return stream;
}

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

// Reading a page file a character at a time, the same on every platform.
#include "page_stream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace tarvelhelp {

page_stream open_page_file(const std::string &path)
{
    // Opened without waiting, so that a FIFO with no writer cannot hang the
    // browser; only a regular file is a page (a directory opens here, and a
    // FIFO or device could feed the reader forever).
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    struct stat status {};
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || fcntl(fd, F_SETFL, 0) != 0) {
        int error = S_ISDIR(status.st_mode) ? EISDIR : ENODEV;
        close(fd);
        errno = error;
        return nullptr;
    }
    page_stream stream(fdopen(fd, "r"));
    if (!stream)
        close(fd);
    return stream;
}

// Pages are read on one thread, a character at a time: the stream's lock
// would be taken and given back for every byte.
int read_page_char(std::FILE *stream)
{
    int c = getc_unlocked(stream);
    if (c != '\r')
        return c;
    // Text streams here do not fold CR LF, so fold it ourselves; a lone CR
    // stays a CR, and the character after it is read again next time.
    int next = getc_unlocked(stream);
    if (next == '\n')
        return '\n';
    if (next != EOF)
        std::ungetc(next, stream);
    return '\r';
}

}  // namespace tarvelhelp

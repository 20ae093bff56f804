// Reading a page file a character at a time, the same on every platform.
#include "page_stream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace tarvelhelp {

namespace {

// The descriptor of the regular file PATH, open for reading, or -1 with errno
// saying why. The one place that asks the system for a page file.
int open_regular_file(const char *path)
{
    // Anything but a regular file is refused before it is opened: opening a
    // device can act by itself (a pty is allocated, a watchdog armed), a FIFO
    // or a device could feed the reader for ever, and a directory holds no page.
    struct stat status {};
    if (stat(path, &status) != 0)
        return -1;
    if (!S_ISREG(status.st_mode)) {
        errno = S_ISDIR(status.st_mode) ? EISDIR : ENODEV;
        return -1;
    }
    // The path can name something else by now, so it is opened as if it
    // might be anything (no waiting for a FIFO's writer, never as the
    // controlling terminal) and looked at again once open.
    int fd = open(path, O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return -1;
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || fcntl(fd, F_SETFL, 0) != 0) {
        int error = S_ISDIR(status.st_mode) ? EISDIR : ENODEV;
        close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

}  // namespace

page_stream open_page_file(const std::string &path)
{
    int fd = open_regular_file(path.c_str());
    if (fd < 0)
        return nullptr;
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

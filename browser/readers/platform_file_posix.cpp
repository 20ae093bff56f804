// Opening a page file on POSIX systems.
#include "platform_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace tarvelhelp {

namespace {

// The descriptor of the regular file PATH, open for reading, or -1 with errno
// saying why.
int open_regular_fd(const char *path)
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

std::FILE *open_regular_file(const char *path)
{
    int fd = open_regular_fd(path);
    if (fd < 0)
        return nullptr;
    std::FILE *stream = fdopen(fd, "r");
    if (stream == nullptr)
        close(fd);
    return stream;
}

}  // namespace tarvelhelp

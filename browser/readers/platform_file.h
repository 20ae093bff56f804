// What reading a page file asks of the system, one source file per platform.
#pragma once

#include <cstdio>

namespace tarvelhelp {

// Opens PATH for reading, byte for byte (no line ends translated, no byte
// taken for the end of the file), only if it is a regular file: anything else
// is refused before it is opened, a directory with errno EISDIR, a FIFO, pipe,
// socket or device with ENODEV. Any other failure gives null with errno
// saying why. The stream is not inherited by programs that the process starts.
// The one place that asks the system for a page file.
std::FILE *open_regular_file(const char *path);

// The next byte of STREAM, or EOF, without taking the stream's lock: pages are
// read on one thread, a byte at a time.
inline int read_byte_unlocked(std::FILE *stream)
{
#ifdef _WIN32
    return _getc_nolock(stream);
#else
    return getc_unlocked(stream);
#endif
}

}  // namespace tarvelhelp

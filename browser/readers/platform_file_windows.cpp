// Opening a page file on Windows.
#include "platform_file.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <cstring>

namespace tarvelhelp {

namespace {

constexpr const char *DEVICE_PREFIX = "\\\\.\\";  // \\.\CON, \\.\pipe\name, ...

// Whether PATH names a device by name alone: CON, NUL, AUX, COM1 and the
// like stand for their device in any directory and with any extension, and
// \\.\ names a device or a pipe outright.
bool names_device(const char *path)
{
    char full[MAX_PATH];
    const DWORD length = GetFullPathNameA(path, sizeof full, full, nullptr);
    return length > 0 && length < sizeof full && std::strncmp(full, DEVICE_PREFIX, 4) == 0;
}

bool is_directory(const char *path)
{
    const DWORD attributes = GetFileAttributesA(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

}  // namespace

std::FILE *open_regular_file(const char *path)
{
    // Anything but a file on a disk is refused before it is opened: reading
    // the console would wait for keys, and a device or a pipe could feed the
    // reader for ever.
    if (names_device(path)) {
        errno = ENODEV;
        return nullptr;
    }
    if (is_directory(path)) {
        errno = EISDIR;
        return nullptr;
    }
    // Binary: a text stream here would end the page at its first byte 0x1A
    // and fold CR LF itself; the page stream folds CR LF on every platform.
    int fd = _open(path, _O_RDONLY | _O_BINARY | _O_NOINHERIT);
    if (fd < 0)
        return nullptr;
    // The path can name something else by now: looked at again once open.
    if (GetFileType(reinterpret_cast<HANDLE>(_get_osfhandle(fd))) != FILE_TYPE_DISK) {
        _close(fd);
        errno = ENODEV;
        return nullptr;
    }
    std::FILE *stream = _fdopen(fd, "rb");
    if (stream == nullptr)
        _close(fd);
    return stream;
}

}  // namespace tarvelhelp

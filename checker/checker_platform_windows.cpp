// What the checker asks of Windows.
#include "checker_platform.h"

#include <io.h>
#include <windows.h>

#include <cwctype>

namespace tarvelhelp {

std::optional<std::string> find_file_identity(std::FILE *stream)
{
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
    BY_HANDLE_FILE_INFORMATION info;
    if (handle == INVALID_HANDLE_VALUE || !GetFileInformationByHandle(handle, &info))
        return std::nullopt;
    return std::to_string(info.dwVolumeSerialNumber) + ":" + std::to_string(info.nFileIndexHigh) + ":" +
           std::to_string(info.nFileIndexLow);
}

// PDCurses gives every character one cell of its own: it has no wide or
// combining characters.
int measure_char_width(char32_t c)
{
    if (c > 0xFFFF)  // beyond what one wchar_t holds here
        return 1;
    return std::iswcntrl(static_cast<wint_t>(c)) ? -1 : 1;
}

}  // namespace tarvelhelp

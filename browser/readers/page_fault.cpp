// What a page reader says about a file it could not accept.
#include "page_fault.h"

namespace tarvelhelp {

std::string escape_text(std::string_view text)
{
    static const char HEX[] = "0123456789abcdef";
    std::string escaped;
    for (unsigned char c : text) {
        if (c >= ' ' && c < 127 && c != '\\') {
            escaped += static_cast<char>(c);
        } else {
            escaped += "\\x";
            escaped += HEX[c >> 4];
            escaped += HEX[c & 15];
        }
    }
    return escaped;
}

}  // namespace tarvelhelp

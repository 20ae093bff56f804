// What a page reader says about a file it could not accept.
#include "page_fault.h"

#include <new>

namespace tarvelhelp {

void record_out_of_memory(std::vector<page_fault> &faults, page_fault &first, int line)
{
    const page_fault fault{line, "out of memory", 0};  // short enough to need no heap
    if (faults.empty())
        first = fault;
    try {
        faults.push_back(fault);
    } catch (const std::bad_alloc &) {
        // The first fault stands; a checker's list goes without this one.
    }
}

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

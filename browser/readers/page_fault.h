// What a page reader says about a file it could not accept.
#pragma once

#include <string>
#include <string_view>

namespace tarvelhelp {

struct page_fault {
    int line = 0;        // 1-based line of the file; 0 while the page is good
    std::string reason;  // a plain sentence, e.g. "line is 76 characters; at most 75"
};

inline bool is_good(const page_fault &fault) { return fault.line == 0; }

// TEXT fit to stand in a message on a terminal: every byte that is not
// printable ASCII (and the backslash) is written as \xNN, so that nothing
// taken from a page file can drive the terminal of whoever reads the report.
std::string escape_text(std::string_view text);

}  // namespace tarvelhelp

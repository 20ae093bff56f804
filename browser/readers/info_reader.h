// Info pages (.ifo): the file read into its page lines, or the fault that
// makes it bad. No curses here.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "../geometry.h"
#include "page_fault.h"

namespace tarvelhelp {

// The most of one line that is read before the line is judged: the format
// passes over at most this much of the first line (the rest of a longer one is
// the first page line), and a page line this long is bad without reading on.
constexpr int INFO_READ_LIMIT = 80;
constexpr int MAX_INFO_LINE = PAGE_COLS - 1;  // one row of the page area, its last column left blank
constexpr int MAX_INFO_LINES = 400;           // the format's; twenty screens of the page area

struct info_page {
    std::vector<std::string> lines;  // page lines, the first file line passed over
    bool first_line_cut = false;     // it held INFO_READ_LIMIT characters or more: its rest is lines[0]
    page_fault fault;                // the first fault: what the viewer acts on
    std::vector<page_fault> faults;  // every fault found, in file order, the first included
};

// Read the whole info page from STREAM, up to its first fault. On a fault,
// lines holds what was stored before it.
info_page read_info_page(std::FILE *stream);

// The same, but read to the end of the file whatever its faults, for a
// checker: every line that is too long is in faults.
info_page read_info_page_to_end(std::FILE *stream);

}  // namespace tarvelhelp

// Contents pages (.cts): the file checked against its grammar and read into
// display lines, entries and links, or the fault that makes it bad. No curses.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "page_fault.h"

namespace tarvelhelp {

constexpr int MAX_HEADER_TEXT = 79;       // "C:" plus the text fills one 81-byte line
constexpr int MAX_HEADING_TEXT = 75;      // one row of the page area
constexpr int MAX_DESCRIPTION_TEXT = 59;  // drawn after a two-space indent
constexpr int MAX_LINK_TEXT = 19;         // a page name the browser itself can resolve
constexpr int MAX_DISPLAY_LINES = 20;     // one per row of the page area

struct contents_page {
    std::vector<std::string> display;  // headings and indented descriptions, one per row
    std::vector<int> entry_rows;       // first display line of each entry
    std::vector<std::string> links;    // link of each entry; a last entry may have none
    std::vector<int> link_lines;       // file line of each link, for a checker's reports
    page_fault fault;
};

// Read and check the whole contents page from STREAM.
contents_page read_contents_page(std::FILE *stream);

}  // namespace tarvelhelp

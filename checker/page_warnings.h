// What the checker warns of in a page that the viewer shows well enough to
// accept: places where the screen will not show what the file says.
#pragma once

#include <string>
#include <vector>

#include "contents_reader.h"
#include "info_reader.h"

namespace tarvelhelp {

struct page_warning {
    int line;          // 1-based line of the file
    int column;        // 1-based byte of that line; 0: the line as a whole
    std::string text;  // escaped already
};

// Warnings about a good info page.
std::vector<page_warning> find_info_warnings(const info_page &page);

// Warnings about a good contents page.
std::vector<page_warning> find_contents_warnings(const contents_page &page);

}  // namespace tarvelhelp

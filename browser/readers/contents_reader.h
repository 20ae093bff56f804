// Contents pages (.cts): the file checked against its grammar and read into
// display lines, entries and links, or the fault that makes it bad. No curses.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "../geometry.h"
#include "page_fault.h"

namespace tarvelhelp {

// The most text characters after "X:" that each kind of line accepts. They
// are the file format's own limits, which every copy of the game holds files
// to; a longer text makes the page bad rather than being cut.
constexpr int MAX_HEADER_TEXT = 79;              // the format's; the two numbers in it need far less
constexpr int MAX_HEADING_TEXT = PAGE_COLS - 1;  // one row of the page area, its last column left blank
constexpr int MAX_DESCRIPTION_TEXT = 59;         // the format's; with the two-space indent, 61 columns
constexpr int MAX_LINK_TEXT = 19;                // the format's; the loader resolves names of any length
constexpr int MAX_DISPLAY_LINES = PAGE_ROWS;     // one per row of the page area
// Comment and empty lines have no limit of their own, so without this a huge
// file would be read to its end before anything is shown. A real page is a
// few kilobytes; this much reads in milliseconds. A CR LF pair counts once.
constexpr long MAX_CONTENTS_CHARS = 1L << 20;

// One entry of the menu: description lines closed by a link line.
struct contents_entry {
    int first_row = 0;  // the display line it starts on, where its marker stands
    std::string link;   // the page it opens (may be empty: the empty page name)
    int link_line = 0;  // file line of its link line, for a checker's reports; 0: none
};

// A last entry that the end of the file cuts off before its link line has no
// link: it is drawn, but cannot be marked.
inline bool has_link(const contents_entry &entry) { return entry.link_line > 0; }

// One row of the menu, drawn from the page area's first column.
struct display_line {
    std::string text;          // a heading's text, or "  " and a description's text
    int file_line = 0;         // where it stands in the file, for a checker's reports
    bool description = false;  // its text starts with the indent the reader put there

    friend bool operator==(const display_line &, const display_line &) = default;
};

struct contents_page {
    std::vector<display_line> display;    // headings and indented descriptions, one per row
    std::vector<contents_entry> entries;  // in file order; only the last may lack its link
    page_fault fault;                     // the first fault: what the viewer acts on
    std::vector<page_fault> faults;       // every fault found, in file order, the first included
};

// The entries that the menu can mark: every one that has its link.
int count_linked_entries(const contents_page &page);

// Read and check the whole contents page from STREAM, up to its first fault.
contents_page read_contents_page(std::FILE *stream);

// The same, but read to the end of the file whatever its faults, for a
// checker: every fault is in faults, each line that breaks the grammar taken
// for what it most likely meant. In a page with faults, an entry may start on
// a row past the display lines kept (more than MAX_DISPLAY_LINES of them) or
// on row -1 (a link line with no description before it), and one whose link
// names no page kind has no link.
contents_page read_contents_page_to_end(std::FILE *stream);

}  // namespace tarvelhelp

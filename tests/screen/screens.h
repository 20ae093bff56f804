// Expected screens and page files that the screen tests share: the title and the window's
// frame around the twenty rows of the page area, the error page, the blank page, and info
// files whose lines are known, so a test writes out only the rows that are its point.
#pragma once

#include "harness.h"

#include <string>
#include <string_view>
#include <vector>

namespace screen {

// The viewer's layout on a terminal of 24 rows by 80 columns: the title on row 0, the
// window's frame on rows 1 and 22 and in columns 1 and 78, the page area inside it.
constexpr int SCREEN_COLS = 80;
constexpr int PAGE_WIDTH = 76; // window columns 1 to 76, screen columns 2 to 77
constexpr int PAGE_ROWS = 20;  // screen rows 2 to 21
constexpr int FRAME_COL = 78;  // the right frame column on the screen
constexpr int MARKER_COL = 2;  // a contents entry's marker, window column 1

// The title row's text; EXPECT_ROW pads it with blanks to the screen's width.
inline const std::string TITLE = std::string(21, ' ') + "dedazovade standalone helpfile viewer";

// The error page's two texts, on screen rows 9 and 11.
inline const std::string ERROR_MESSAGE =
    "            The requested help file is either bad or missing.";
inline const std::string ERROR_PROMPT = "                Press <SPACE> to return to previous page.";
// The error page's lines from the top of the page area.
inline const std::vector<std::string> ERROR_PAGE_LINES = {
    "", "", "", "", "", "", "", ERROR_MESSAGE, "", ERROR_PROMPT,
};

// Colours by role.
inline constexpr look FRAME_LOOK{colour::RED, colour::BLACK};
inline constexpr look MARKER_LOOK{colour::BLUE, colour::BLACK};
inline constexpr look TEXT_LOOK{colour::WHITE, colour::BLACK};
inline const std::vector<pos> FRAME_CELLS = box_cells(1, 1, 22, FRAME_COL);

// A screen row of ASCII text, padded with blanks to the screen's width.
inline std::string screen_row(std::string_view text)
{
    return std::string(text) + std::string(size_t(SCREEN_COLS) - text.size(), ' ');
}

// The window's top and bottom edge as a screen row.
inline const std::string FRAME_EDGE = " +" + std::string(PAGE_WIDTH, '-') + "+ ";

// One screen row of the page area: the frame, the text, blanks up to the page width, the
// frame and the blank column after it. `cells` is how many columns the text takes (a wide
// character takes two, a combining mark none).
inline std::string page_row(std::string_view text, int cells)
{
    return " |" + std::string(text) + std::string(size_t(PAGE_WIDTH - cells), ' ') + "| ";
}
// The same for text of one column per UTF-8 character.
inline std::string page_row(std::string_view text)
{
    int cells = 0;
    for (unsigned char byte : text)
        cells += (byte & 0xC0) != 0x80; // continuation bytes add no column
    return page_row(text, cells);
}

// The page area's twenty screen rows with page line `first` of `lines` on top and blank rows
// after the last line.
inline std::vector<std::string> page_rows(const std::vector<std::string> &lines, size_t first = 0)
{
    std::vector<std::string> rows;
    for (size_t i = first; i < first + PAGE_ROWS; ++i)
        rows.push_back(page_row(i < lines.size() ? lines[i] : ""));
    return rows;
}

// The window's screen rows 1 to 22: the frame around `rows` from the top of the page area,
// blank page rows after them.
inline std::vector<std::string> window_rows(const std::vector<std::string> &rows)
{
    std::vector<std::string> window = {FRAME_EDGE};
    for (size_t i = 0; i < PAGE_ROWS; ++i)
        window.push_back(i < rows.size() ? rows[i] : page_row(""));
    window.push_back(FRAME_EDGE);
    return window;
}

// Screen rows as a grid for the EXPECT_SCREEN and EXPECT_ROWS checks.
inline std::string grid_of(const std::vector<std::string> &rows)
{
    std::string grid;
    for (const std::string &r : rows)
        grid += r + "|\n";
    return grid;
}

// The whole screen while a page shows: the title, and the window with page line `first` of
// `lines` on its top row.
inline std::string framed_screen(const std::vector<std::string> &lines, size_t first = 0)
{
    std::vector<std::string> rows = {screen_row(TITLE)};
    for (const std::string &r : window_rows(page_rows(lines, first)))
        rows.push_back(r);
    rows.push_back(screen_row(""));
    return grid_of(rows);
}

// The viewer's screen while the error page waits for the space key.
inline const std::string ERROR_SCREEN = framed_screen(ERROR_PAGE_LINES);
// A page with nothing on it: the frame around a blank page area.
inline const std::string BLANK_SCREEN = framed_screen({});

// `count` screen rows of nothing but blanks, as a grid.
inline std::string blank_rows(int count)
{
    return grid_of(std::vector<std::string>(size_t(count), screen_row("")));
}
// What the viewer leaves behind when it ends: the title, and the window's area blank.
inline const std::string TITLE_SCREEN = grid_of({screen_row(TITLE)}) + blank_rows(23);

// "PREFIX 01" to "PREFIX COUNT".
inline std::vector<std::string> numbered_lines(std::string_view prefix, int count)
{
    std::vector<std::string> lines;
    for (int n = 1; n <= count; ++n)
        lines.push_back(std::string(prefix) + (n < 10 ? " 0" : " ") + std::to_string(n));
    return lines;
}

// An info file with these page lines, each ended by a line feed. The last line feed ends the
// file, and so begins one more page line, an empty one, after them.
inline std::string info_file(const std::vector<std::string> &lines)
{
    std::string file = "the first line is never shown\n";
    for (const std::string &line : lines)
        file += line + "\n";
    return file;
}

} // namespace screen

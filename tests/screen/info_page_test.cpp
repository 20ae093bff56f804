// Screen tests of info pages: what the pager shows, how its keys scroll it, and which files
// it refuses.
#include "harness.h"

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

using namespace screen;

namespace {

const std::string TITLE = std::string(21, ' ') + "dedazovade standalone helpfile viewer";

// A page of 45 numbered lines, at its top and after one J.
constexpr std::string_view NUMBERED_45_AT_TOP = R"(
                     dedazovade standalone helpfile viewer                      |
 +----------------------------------------------------------------------------+ |
 |line 01                                                                     | |
 |line 02                                                                     | |
 |line 03                                                                     | |
 |line 04                                                                     | |
 |line 05                                                                     | |
 |line 06                                                                     | |
 |line 07                                                                     | |
 |line 08                                                                     | |
 |line 09                                                                     | |
 |line 10                                                                     | |
 |line 11                                                                     | |
 |line 12                                                                     | |
 |line 13                                                                     | |
 |line 14                                                                     | |
 |line 15                                                                     | |
 |line 16                                                                     | |
 |line 17                                                                     | |
 |line 18                                                                     | |
 |line 19                                                                     | |
 |line 20                                                                     | |
 +----------------------------------------------------------------------------+ |
                                                                                |
)";

constexpr std::string_view NUMBERED_45_FROM_11 = R"(
                     dedazovade standalone helpfile viewer                      |
 +----------------------------------------------------------------------------+ |
 |line 11                                                                     | |
 |line 12                                                                     | |
 |line 13                                                                     | |
 |line 14                                                                     | |
 |line 15                                                                     | |
 |line 16                                                                     | |
 |line 17                                                                     | |
 |line 18                                                                     | |
 |line 19                                                                     | |
 |line 20                                                                     | |
 |line 21                                                                     | |
 |line 22                                                                     | |
 |line 23                                                                     | |
 |line 24                                                                     | |
 |line 25                                                                     | |
 |line 26                                                                     | |
 |line 27                                                                     | |
 |line 28                                                                     | |
 |line 29                                                                     | |
 |line 30                                                                     | |
 +----------------------------------------------------------------------------+ |
                                                                                |
)";

// A page whose one page line is empty.
constexpr std::string_view FRAMED_BLANK_PAGE = R"(
                     dedazovade standalone helpfile viewer                      |
 +----------------------------------------------------------------------------+ |
 |                                                                            | |
 |                                                                            | |
 |                                                                            | |
 |                                                                            | |
 |                                                                            | |
 |                                                                            | |
 |                                                                            | |
 |                                                                            | |
 |                                                                            | |
 |                                                                            | |
 |                                                                            | |
 |                                                                            | |
 |                                                                            | |
 |                                                                            | |
 |                                                                            | |
 |                                                                            | |
 |                                                                            | |
 |                                                                            | |
 |                                                                            | |
 |                                                                            | |
 +----------------------------------------------------------------------------+ |
                                                                                |
)";

// Page lines that would do things to a terminal, or reach past the page area, and how the
// screen must show each of them: inert, and within columns 1 to 76 of the window.
const std::vector<std::string> HOSTILE_LINES = {
    "\x1b[31mred\x1b[2J",
    "a\tb",
    "del\x7f",
    "bell\x07 and \x01\x02",
    "before\x1a after", // Ctrl-Z ends nothing here
    std::string(9, '\t') + "abcdefgh",
    std::string(37, '\x01') + "xyz",
    std::string(20, '\t'),
    std::string(75, '\x01'),
    std::string("ab\0cd", 5),
    "\x9b" "2J", // a C1 control byte alone is no UTF-8
    "caf\xc3\xa9",
};

constexpr std::string_view HOSTILE_SCREEN = R"(
                     dedazovade standalone helpfile viewer                      |
 +----------------------------------------------------------------------------+ |
 |^[[31mred^[[2J                                                              | |
 |a      b                                                                    | |
 |del^?                                                                       | |
 |bell^G and ^A^B                                                             | |
 |before^Z after                                                              | |
 |                                                                       abcde| |
 |^A^A^A^A^A^A^A^A^A^A^A^A^A^A^A^A^A^A^A^A^A^A^A^A^A^A^A^A^A^A^A^A^A^A^A^A^Axy| |
 |                                                                            | |
 |^A^A^A^A^A^A^A^A^A^A^A^A^A^A^A^A^A^A^A^A^A^A^A^A^A^A^A^A^A^A^A^A^A^A^A^A^A^A| |
 |ab                                                                          | |
 |�2J                                                                         | |
 |café                                                                        | |
 |                                                                            | |
 |                                                                            | |
 |                                                                            | |
 |                                                                            | |
 |                                                                            | |
 |                                                                            | |
 |                                                                            | |
 |                                                                            | |
 +----------------------------------------------------------------------------+ |
                                                                                |
)";

std::string line_name(int n)
{
    char text[16];
    std::snprintf(text, sizeof text, "line %02d", n);
    return text;
}

// "line 01" to "line COUNT".
std::vector<std::string> numbered_lines(int count)
{
    std::vector<std::string> lines;
    for (int n = 1; n <= count; ++n)
        lines.push_back(line_name(n));
    return lines;
}

// An info file holding exactly these page lines: a first line, then the lines joined by line
// feeds (a final line feed would add an empty page line).
std::string page_file(const std::vector<std::string> &lines)
{
    std::string file = "the first line is never shown\n";
    for (size_t i = 0; i < lines.size(); ++i)
        file += (i > 0 ? "\n" : "") + lines[i];
    return file;
}

// A text row of the help window as a grid row: the frame bars around 76 columns of text.
std::string grid_row(std::string_view text)
{
    int columns = 0;
    for (unsigned char byte : text)
        columns += (byte & 0xC0) != 0x80; // one column per UTF-8 character
    return " |" + std::string(text) + std::string(size_t(76 - columns), ' ') + "| |\n";
}

// The twenty text rows (screen rows 2 to 21) with page line FIRST on top.
std::string text_rows(const std::vector<std::string> &lines, int first)
{
    std::string grid;
    for (int r = 0; r < 20; ++r)
        grid += grid_row(first + r < int(lines.size()) ? lines[size_t(first + r)] : "");
    return grid;
}

// The twenty text rows of the error page.
std::string error_rows()
{
    std::string grid;
    for (int r = 0; r < 20; ++r) {
        if (r == 7)
            grid += grid_row("            The requested help file is either bad or missing.");
        else if (r == 9)
            grid += grid_row("                Press <SPACE> to return to previous page.");
        else
            grid += grid_row("");
    }
    return grid;
}

// Rows 1 to 23 once the viewer has ended: the window's area blank.
std::string blank_rows_below_title()
{
    std::string grid;
    for (int r = 1; r < 24; ++r)
        grid += std::string(80, ' ') + "|\n";
    return grid;
}

class info_page_test : public screen_test {
  protected:
    session &show_page(std::string_view file)
    {
        write_file("help/page.ifo", file);
        return start({"page"});
    }
};

} // namespace

TEST_F(info_page_test, opens_at_the_top_and_j_moves_ten_lines)
{
    session &s = show_page(page_file(numbered_lines(45)));
    EXPECT_SCREEN(s, NUMBERED_45_AT_TOP);
    EXPECT_TRUE(s.cells_look(box_cells(1, 1, 22, 78), {colour::RED, colour::BLACK}));
    s.send("J");
    EXPECT_SCREEN(s, NUMBERED_45_FROM_11);
    // Each row's frame cell is drawn again with its text; it keeps the frame's colour.
    EXPECT_TRUE(s.cells_look(box_cells(1, 1, 22, 78), {colour::RED, colour::BLACK}));
    s.send("h");
    EXPECT_EQ(s.wait_exit(), exited_with(0));
}

TEST_F(info_page_test, scroll_arithmetic)
{
    struct step {
        const char *keys;
        int first; // the page line on the first text row afterwards, counted from 0
    };
    // Every step ends on a first line other than the one before it, and passes through no
    // state equal to its end: a key that must do nothing is followed by one that shows it did.
    std::vector<std::string> twenty_and_empty = numbered_lines(20);
    twenty_and_empty.push_back(""); // the final line feed ends an empty page line
    struct {
        const char *name;
        std::vector<std::string> lines;
        std::vector<step> steps;
    } cases[] = {
        {"21 page lines: 20 lines ended by LF",
         twenty_and_empty,
         {{"j", 1}, {"jk", 0}, {"J", 1}, {"K", 0}, {"kj", 1}}},
        {"25 page lines", numbered_lines(25), {{"J", 5}, {"jk", 4}, {"J", 5}, {"Jk", 4}, {"K", 0}}},
        {"45 page lines",
         numbered_lines(45),
         {{"J", 10},
          {"K", 0}, // from 10
          {"J", 10},
          {"jjjjj", 15},
          {"K", 5}, // from 15
          {"jj", 7},
          {"K", 0}, // from 7
          {"kj", 1},
          {"J", 11},
          {"J", 21},
          {"J", 25}, // stops at the last screen
          {"jk", 24},
          {"J", 25},
          {"K", 15},
          {"k", 14},
          {"J", 24}}}, // from 14 still a whole step
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        session &s = show_page(page_file(c.lines));
        ASSERT_ROWS(s, 2, text_rows(c.lines, 0));
        for (const step &st : c.steps) {
            SCOPED_TRACE(std::string("after ") + st.keys);
            s.send(st.keys);
            ASSERT_ROWS(s, 2, text_rows(c.lines, st.first));
        }
        s.send("h");
        EXPECT_EQ(s.wait_exit(), exited_with(0));
    }
}

TEST_F(info_page_test, other_keys_change_nothing)
{
    const std::vector<std::string> lines = numbered_lines(45);
    session &s = show_page(page_file(lines));
    s.send("J");
    ASSERT_ROWS(s, 2, text_rows(lines, 10));
    struct {
        const char *name;
        const char *key;
    } cases[] = {
        {"H", "H"},
        {"x", "x"},
        {"arrow up", "\x1b[A"},
        {"arrow down", "\x1b[B"},
        {"Enter", "\r"},
        {"l", "l"},
        {"?", "?"},
    };
    // Each key is followed by j, whose step down shows that the key itself did nothing (and
    // that the page is still there).
    int first = 10;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        s.send(std::string(c.key) + "j");
        ++first;
        ASSERT_ROWS(s, 2, text_rows(lines, first));
    }
    s.send(" ");
    EXPECT_EQ(s.wait_exit(), exited_with(0));
}

TEST_F(info_page_test, space_and_h_leave_the_page)
{
    struct {
        const char *name;
        const char *key;
    } cases[] = {{"space", " "}, {"h", "h"}};
    const std::vector<std::string> lines = numbered_lines(25);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        session &s = show_page(page_file(lines));
        s.send("J");
        ASSERT_ROWS(s, 2, text_rows(lines, 5));
        s.send(c.key);
        EXPECT_EQ(s.wait_exit(), exited_with(0));
        EXPECT_ROW(s, 0, TITLE);
        EXPECT_ROWS(s, 1, blank_rows_below_title());
    }
}

TEST_F(info_page_test, an_empty_page_is_a_framed_blank_page)
{
    struct {
        const char *name;
        std::string file;
    } cases[] = {
        {"empty file", ""},
        {"first line only", "the first line"},
        {"first line and its line end", "the first line\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        session &s = show_page(c.file);
        ASSERT_SCREEN(s, FRAMED_BLANK_PAGE);
        s.send("jJkK");
        ASSERT_TRUE(s.wait_until_quiet());
        EXPECT_SCREEN(s, FRAMED_BLANK_PAGE, 0ms);
        s.send("h");
        EXPECT_EQ(s.wait_exit(), exited_with(0));
    }
}

TEST_F(info_page_test, pages_of_twenty_lines_or_fewer_do_not_scroll)
{
    struct {
        const char *name;
        int count;
    } cases[] = {
        {"10 page lines", 10}, // J here moves nothing
        {"20 page lines fill every row", 20},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::string> lines = numbered_lines(c.count);
        session &s = show_page(page_file(lines));
        ASSERT_ROWS(s, 2, text_rows(lines, 0));
        s.send("JjKk");
        ASSERT_TRUE(s.wait_until_quiet());
        EXPECT_ROWS(s, 2, text_rows(lines, 0), 0ms);
        s.send(" ");
        EXPECT_EQ(s.wait_exit(), exited_with(0));
    }
}

TEST_F(info_page_test, the_first_line_is_passed_over_up_to_eighty_characters)
{
    const std::string eighty(80, 'f');
    struct {
        const char *name;
        std::string file;
        std::vector<std::string> lines; // empty: the page is bad
    } cases[] = {
        {"79 characters", std::string(79, 'f') + "\nnext", {"next"}},
        {"80 characters and a line end", eighty + "\nnext", {"", "next"}},
        {"90 characters: the last 10 are a page line", eighty + "0123456789\nnext",
         {"0123456789", "next"}},
        {"155 characters: 75 left over", eighty + std::string(75, 'g') + "\nnext",
         {std::string(75, 'g'), "next"}},
        {"156 characters: 76 left over", eighty + std::string(76, 'g') + "\nnext", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        session &s = show_page(c.file);
        EXPECT_ROWS(s, 2, c.lines.empty() ? error_rows() : text_rows(c.lines, 0));
        s.send(" ");
        EXPECT_EQ(s.wait_exit(), exited_with(0));
    }
}

TEST_F(info_page_test, a_line_of_75_characters_ends_at_column_75)
{
    const std::string longest = std::string(74, '=') + "#";
    session &s = show_page(page_file({"short", longest}));
    ASSERT_ROWS(s, 2, text_rows({"short", longest}, 0));
    EXPECT_EQ(s.cell(3, 76).text, "#");
    EXPECT_EQ(s.cell(3, 77).text, " ") << "column 76 of the window stays blank";
    EXPECT_EQ(s.cell(3, 78).text, "|");
    s.send(" ");
    EXPECT_EQ(s.wait_exit(), exited_with(0));
}

TEST_F(info_page_test, a_bad_page_shows_only_the_error_page)
{
    std::vector<std::string> bad_300th = numbered_lines(299);
    bad_300th.push_back(std::string(76, '='));
    struct {
        const char *name;
        std::vector<std::string> lines;
    } cases[] = {
        {"76 characters", {"line 01", std::string(76, '=')}},
        {"200 characters", {"line 01", std::string(200, '=')}},
        {"the 300th line too long", bad_300th},
        {"401 page lines", numbered_lines(401)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        session &s = show_page(page_file(c.lines));
        EXPECT_ROWS(s, 2, error_rows());
        EXPECT_EQ(s.output().find("line"), std::string::npos) << "a line of the page was drawn";
        s.send(" ");
        EXPECT_EQ(s.wait_exit(), exited_with(0));
        EXPECT_ROWS(s, 1, blank_rows_below_title());
    }
}

TEST_F(info_page_test, a_page_of_400_lines_scrolls_to_its_last_line)
{
    const std::vector<std::string> lines = numbered_lines(400);
    session &s = show_page(page_file(lines));
    ASSERT_ROWS(s, 2, text_rows(lines, 0));
    s.send(std::string(40, 'J'));
    ASSERT_ROWS(s, 2, text_rows(lines, 380)); // line 400 on the last row
    s.send("h");
    EXPECT_EQ(s.wait_exit(), exited_with(0));
}

TEST_F(info_page_test, control_characters_are_shown_not_obeyed)
{
    session &s = show_page(page_file(HOSTILE_LINES));
    EXPECT_SCREEN(s, HOSTILE_SCREEN);
    // The clipped rows end at column 76 of the window; the frame cell after them is untouched.
    EXPECT_TRUE(s.cells_look(rect_cells(2, 78, 21, 78), {colour::RED, colour::BLACK}));
    EXPECT_TRUE(s.cells_look(box_cells(1, 1, 22, 78), {colour::RED, colour::BLACK}));
    // Every key draws the rows again; nothing may leak then either.
    s.send("jk");
    ASSERT_TRUE(s.wait_until_quiet());
    EXPECT_SCREEN(s, HOSTILE_SCREEN, 0ms);
    s.send("h");
    EXPECT_EQ(s.wait_exit(), exited_with(0));
}

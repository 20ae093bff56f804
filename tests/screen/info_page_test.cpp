// Screen tests of info pages: what the pager shows, how its keys scroll it, and which files
// it refuses.
#include "harness.h"
#include "screens.h"

#include <string>
#include <string_view>
#include <vector>

using namespace screen;

namespace {

// An info file holding exactly these page lines: no line feed after the last one, which would
// begin one more, empty, page line.
std::string page_file(const std::vector<std::string> &lines)
{
    std::string file = info_file(lines);
    if (!lines.empty())
        file.pop_back();
    return file;
}

// The page area's twenty rows (screen rows 2 to 21) with page line FIRST on top.
std::string text_rows(const std::vector<std::string> &lines, int first)
{
    return grid_of(page_rows(lines, size_t(first)));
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
    const std::vector<std::string> lines = numbered_lines("line", 45);
    session &s = show_page(page_file(lines));
    EXPECT_SCREEN(s, framed_screen(lines));
    EXPECT_TRUE(s.cells_look(FRAME_CELLS, FRAME_LOOK));
    s.send("J");
    EXPECT_SCREEN(s, framed_screen(lines, 10));
    // Each row's frame cell is drawn again with its text; it keeps the frame's colour.
    EXPECT_TRUE(s.cells_look(FRAME_CELLS, FRAME_LOOK));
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
    std::vector<std::string> twenty_and_empty = numbered_lines("line", 20);
    twenty_and_empty.push_back(""); // the final line feed ends an empty page line
    struct {
        const char *name;
        std::vector<std::string> lines;
        std::vector<step> steps;
    } cases[] = {
        {"21 page lines: 20 lines ended by LF",
         twenty_and_empty,
         {{"j", 1}, {"jk", 0}, {"J", 1}, {"K", 0}, {"kj", 1}}},
        {"25 page lines",
         numbered_lines("line", 25),
         {{"J", 5}, {"jk", 4}, {"J", 5}, {"Jk", 4}, {"K", 0}}},
        {"45 page lines",
         numbered_lines("line", 45),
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
        // The keypad's keys, in the sequences a terminal sends for them in keypad mode and in
        // its normal mode.
        {"45 page lines by the keypad",
         numbered_lines("line", 45),
         {{"\x1bOB", 1}, // Down
          {"\x1b[B", 2},
          {"\x1bOA", 1}, // Up
          {"\x1b[A", 0},
          {"\x1b[6~", 10}, // Page Down
          {"\x1b[6~\x1b[6~", 25},
          {"\x1b[5~", 15}, // Page Up
          {"\x1bOH", 0},   // Home: the first line
          {"\x1bOF", 25},  // End: the last screen
          {"\x1b[H", 0},
          {"\x1b[F", 25},
          {"\x1b[1~", 0}, // Home and End as other terminals send them
          {"\x1b[4~", 25},
          {"\x1b[7~", 0},
          {"\x1b[8~", 25},
          {"\x1b[5~\x1b[5~\x1b[5~", 0},
          {"\x1b[5~j", 1}}}, // Page Up at the top stays there
        {"25 page lines: End stops at the last screen, Page Down too",
         numbered_lines("line", 25),
         {{"\x1bOF", 5}, {"\x1bOH", 0}, {"\x1b[6~", 5}, {"\x1bOBk", 4}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        session &s = show_page(page_file(c.lines));
        ASSERT_ROWS(s, 2, text_rows(c.lines, 0));
        for (const step &st : c.steps) {
            SCOPED_TRACE("after " + ::testing::PrintToString(st.keys));
            s.send(st.keys);
            ASSERT_ROWS(s, 2, text_rows(c.lines, st.first));
        }
        s.send("h");
        EXPECT_EQ(s.wait_exit(), exited_with(0));
    }
}

TEST_F(info_page_test, other_keys_change_nothing)
{
    const std::vector<std::string> lines = numbered_lines("line", 45);
    session &s = show_page(page_file(lines));
    s.send("J");
    ASSERT_ROWS(s, 2, text_rows(lines, 10));
    struct {
        const char *name;
        const char *key;
    } cases[] = {
        {"H", "H"},
        {"x", "x"},
        {"Enter", "\r"},
        {"l", "l"},
        {"?", "?"},
        {"Right", "\x1bOC"},
        {"Right in normal mode", "\x1b[C"},
        {"keypad Enter", "\x1bOM"},
        {"F1", "\x1bOP"},
        {"Insert", "\x1b[2~"},
        {"Delete", "\x1b[3~"},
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

TEST_F(info_page_test, space_h_and_left_leave_the_page)
{
    struct {
        const char *name;
        const char *key;
    } cases[] = {{"space", " "}, {"h", "h"}, {"Left", "\x1bOD"}, {"Left in normal mode", "\x1b[D"}};
    const std::vector<std::string> lines = numbered_lines("line", 25);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        session &s = show_page(page_file(lines));
        s.send("J");
        ASSERT_ROWS(s, 2, text_rows(lines, 5));
        s.send(c.key);
        EXPECT_EQ(s.wait_exit(), exited_with(0));
        EXPECT_ROW(s, 0, TITLE);
        EXPECT_ROWS(s, 1, blank_rows(23));
    }
}

// The keypad's keys on terminals whose descriptions name other sequences for them, one of them
// without a way to hide the cursor: the page shows and scrolls all the same.
TEST_F(info_page_test, keypad_keys_on_other_terminals)
{
    struct {
        const char *term;
        const char *down;
        const char *end;
        const char *home;
        const char *left;
    } cases[] = {
        {"vt100", "\x1bOB", "\x1b[4~", "\x1b[1~", "\x1bOD"}, // no cursor hiding; no Home or End
        {"linux", "\x1b[B", "\x1b[4~", "\x1b[1~", "\x1b[D"},
        {"screen", "\x1bOB", "\x1b[4~", "\x1b[1~", "\x1bOD"},
    };
    const std::vector<std::string> lines = numbered_lines("line", 25);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.term);
        write_file("help/page.ifo", page_file(lines));
        run_options options;
        options.term = c.term;
        session &s = start({"page"}, options);
        ASSERT_ROWS(s, 2, text_rows(lines, 0));
        s.send(c.down);
        ASSERT_ROWS(s, 2, text_rows(lines, 1));
        s.send(c.end);
        ASSERT_ROWS(s, 2, text_rows(lines, 5));
        s.send(c.home);
        ASSERT_ROWS(s, 2, text_rows(lines, 0));
        s.send(c.left);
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
        const std::vector<std::string> lines = numbered_lines("line", c.count);
        session &s = show_page(page_file(lines));
        ASSERT_ROWS(s, 2, text_rows(lines, 0));
        s.send("JjKk\x1b[6~\x1bOB\x1bOF\x1b[5~\x1bOA\x1bOH");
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
        EXPECT_ROWS(s, 2, text_rows(c.lines.empty() ? ERROR_PAGE_LINES : c.lines, 0));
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
    std::vector<std::string> bad_300th = numbered_lines("line", 299);
    bad_300th.push_back(std::string(76, '='));
    struct {
        const char *name;
        std::vector<std::string> lines;
    } cases[] = {
        {"76 characters", {"line 01", std::string(76, '=')}},
        {"200 characters", {"line 01", std::string(200, '=')}},
        {"the 300th line too long", bad_300th},
        {"401 page lines", numbered_lines("line", 401)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        session &s = show_page(page_file(c.lines));
        EXPECT_ROWS(s, 2, text_rows(ERROR_PAGE_LINES, 0));
        EXPECT_EQ(s.output().find("line"), std::string::npos) << "a line of the page was drawn";
        s.send(" ");
        EXPECT_EQ(s.wait_exit(), exited_with(0));
        EXPECT_ROWS(s, 1, blank_rows(23));
    }
}

TEST_F(info_page_test, a_page_of_400_lines_scrolls_to_its_last_line)
{
    const std::vector<std::string> lines = numbered_lines("line", 400);
    session &s = show_page(page_file(lines));
    ASSERT_ROWS(s, 2, text_rows(lines, 0));
    s.send(std::string(40, 'J'));
    ASSERT_ROWS(s, 2, text_rows(lines, 380)); // line 400 on the last row
    s.send("h");
    EXPECT_EQ(s.wait_exit(), exited_with(0));
}

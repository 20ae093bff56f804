// Contents pages on the screen: the menu, its marker, the pages it opens and the way back.
#include "harness.h"
#include "screens.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

using namespace screen;

namespace {

// The menu of a typical help set. Its entries start on screen rows 4, 5, 6 and 9.
constexpr std::string_view CONTENTS_CTS = "# The top menu.\n"
                                          "C:1 0\n"
                                          "H:Tarvel help\n"
                                          "H:\n"
                                          "D:Getting started: what Tarvel is.\n"
                                          "L:intro\n"
                                          "D:Moving about: walking and doors.\n"
                                          "L:moving\n"
                                          "D:Combat: attacking and fleeing.\n"
                                          "L:combat\n"
                                          "H:\n"
                                          "H:About these pages\n"
                                          "D:Using the help browser.\n"
                                          "L:usehelp.ifo\n";
const std::vector<int> ENTRY_ROWS = {4, 5, 6, 9};
// The page its third entry opens, longer than the page area.
const std::vector<std::string> COMBAT_LINES = numbered_lines("Combat line", 35);

// This is the whole 24-row screen with the menu just opened: the title on row 0, frame edges on
// rows 1 and 22, the page area on rows 2 to 21, and the marker on the first entry, row 4.
const std::string MENU = R"(
                     dedazovade standalone helpfile viewer                      |
 +----------------------------------------------------------------------------+ |
 |Tarvel help                                                                 | |
 |                                                                            | |
 |> Getting started: what Tarvel is.                                          | |
 |  Moving about: walking and doors.                                          | |
 |  Combat: attacking and fleeing.                                            | |
 |                                                                            | |
 |About these pages                                                           | |
 |  Using the help browser.                                                   | |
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

// The grid with the marker on screen row `to` instead of wherever it stood.
std::string marked_at(const std::string &grid, int to)
{
    // A grid that fails to parse fails the test and is returned unchanged rather than half edited.
    std::string error;
    auto rows = parse_grid(grid, &error);
    EXPECT_TRUE(rows) << error;
    if (!rows)
        return grid;
    // Rows too short to reach the marker column are left alone; every '>' in that column is
    // cleared before the new one is set, so only row `to` keeps a marker.
    for (auto &r : *rows)
        if (r.size() > MARKER_COL && r[MARKER_COL] == '>')
            r[MARKER_COL] = ' ';
    (*rows)[size_t(to)][MARKER_COL] = '>';
    return grid_of(*rows);
}

class contents_page : public screen_test {
  protected:
    // These files are written once per test, before its first session; cases within one test share
    // them, so a case that removes or adds a file changes it for the cases after it.
    void SetUp() override
    {
        write_file("help/contents.cts", CONTENTS_CTS);
        write_file("help/intro.ifo", info_file(numbered_lines("Intro line", 3)));
        write_file("help/combat.ifo", info_file(COMBAT_LINES));
        write_file("help/usehelp.ifo", info_file(numbered_lines("Using help line", 2)));
        // help/moving.ifo is left out: that entry's page is missing.
    }

    // The marker stands on screen row `row` alone among the entries' rows, in its colours,
    // and the terminal's cursor rests on it (curses moves it there after the cells).
    void expect_marker_on(session &s, int row)
    {
        // The grid holds only characters, so the four entry rows' marker cells are checked for
        // colour one by one: the marked row in the marker's look, the others in plain text's.
        EXPECT_SCREEN(s, marked_at(MENU, row));
        for (int r : ENTRY_ROWS)
            EXPECT_TRUE(s.cells_look({{r, MARKER_COL}}, r == row ? MARKER_LOOK : TEXT_LOOK))
                << "entry row " << r;
        const pos marker{row, MARKER_COL};
        // The cursor reaches the marker only after the cells are drawn, so this polls instead of
        // reading the cursor once.
        EXPECT_TRUE(s.wait_until([&] { return s.cursor() == marker; }))
            << "the cursor is at " << ::testing::PrintToString(s.cursor()) << ", not on the marker";
    }
};

} // namespace

TEST_F(contents_page, typical_run_opens_an_entry_scrolls_it_and_comes_back)
{
    // The name has no suffix; the viewer finds help/contents.cts for it.
    session &s = start({"contents"});
    ASSERT_SCREEN(s, MENU);
    EXPECT_TRUE(s.cells_look(FRAME_CELLS, FRAME_LOOK));
    EXPECT_TRUE(s.cells_look({{4, MARKER_COL}}, MARKER_LOOK));
    ASSERT_TRUE(s.wait_until_quiet()); // the cursor moves after the cells are drawn
    EXPECT_EQ(s.cursor(), (pos{4, MARKER_COL})) << "the cursor rests on the marker";

    s.send("j");
    expect_marker_on(s, 5);
    s.send("j");
    expect_marker_on(s, 6);
    // Two j's took the marker from row 4 to row 6, so l opens the third entry's link, combat.
    s.send("l");

    // help/combat.ifo: its first line is passed over; the page area shows 20 of its 35
    // lines, from `first` on, inside the whole frame.
    auto combat_from = [](int first) {
        return grid_of(window_rows(page_rows(COMBAT_LINES, size_t(first - 1))));
    };
    EXPECT_ROWS(s, 1, combat_from(1));
    EXPECT_FALSE(s.cursor_visible()) << "nothing on an info page is a place for the cursor";
    struct {
        const char *key;
        int first;
    } scrolls[] = {{"j", 2}, {"J", 12}, {"K", 2}};
    for (const auto &step : scrolls) {
        SCOPED_TRACE(step.key);
        s.send(step.key);
        EXPECT_ROWS(s, 1, combat_from(step.first));
    }
    EXPECT_TRUE(s.cells_look(FRAME_CELLS, FRAME_LOOK));

    // h leaves the info page for the menu that opened it, not the viewer.
    s.send("h");
    expect_marker_on(s, 6); // the info page left the cursor alone; the menu puts it back
    EXPECT_TRUE(s.cells_look(FRAME_CELLS, FRAME_LOOK));
    EXPECT_TRUE(s.cursor_visible());

    // Space on the top menu leaves the viewer, which exits with status 0.
    s.send(" ");
    EXPECT_EQ(s.wait_exit(), exited_with(0));
}

TEST_F(contents_page, marker_moves_with_its_keys_and_stops_at_both_ends)
{
    session &s = start({"contents"});
    ASSERT_SCREEN(s, MENU);
    // A step whose row equals the row before it is a key that must change nothing, whether because
    // the marker is at an end or because the key means nothing here.
    struct {
        const char *key;
        int row; // where the marker stands afterwards
    } steps[] = {
        {"k", 4}, // the first entry: nothing
        {"j", 5}, {"j", 6}, {"j", 9}, // past the headings between the entries
        {"j", 9}, // the last entry: nothing
        {"k", 6}, {"k", 5}, {"k", 4},
        // The keypad's keys, as a terminal sends them in keypad mode and in its normal mode.
        {"\x1bOB", 5}, {"\x1b[B", 6}, {"\x1bOA", 5}, {"\x1b[A", 4}, // Down, Up
        {"\x1bOA", 4},                                            // Up on the first entry
        {"\x1bOF", 9}, {"\x1bOF", 9}, {"\x1b[B", 9},            // End: the last entry
        {"\x1bOH", 4}, {"\x1bOH", 4},                            // Home: the first entry
        {"\x1b[F", 9}, {"\x1b[H", 4}, {"\x1b[4~", 9}, {"\x1b[1~", 4},
        // Page Up and Down have no meaning here.
        {"\x1b[6~", 4}, {"j", 5}, {"\x1b[5~", 5},
    };
    // The marker starts on the first entry, row 4, as MENU shows.
    int row = 4;
    for (const auto &step : steps) {
        SCOPED_TRACE(::testing::PrintToString(step.key) + " from row " + std::to_string(row));
        // A key that leaves the marker where it is must also send nothing to the terminal. The
        // output is marked once the screen settles; after the key has been handled, not one byte
        // may follow the mark.
        if (step.row == row) {
            ASSERT_TRUE(s.wait_until_quiet()); // the last drawing may still be on its way
            s.mark();
            s.send(step.key);
            ASSERT_TRUE(s.wait_until_quiet());
            EXPECT_EQ(s.bytes_since_mark(), 0u) << s.output_since_mark();
            // The screen has already settled, so 0ms compares it at once instead of waiting for
            // it.
            EXPECT_SCREEN(s, marked_at(MENU, row), 0ms);
        } else {
            s.send(step.key);
        }
        row = step.row;
        // After every step, moving or not, the whole screen, the marker colours and the cursor are
        // checked on the expected row.
        expect_marker_on(s, row);
    }
}

TEST_F(contents_page, l_both_line_ends_and_right_open_the_marked_entry)
{
    // Right and the keypad's Enter, in keypad mode and in the terminal's normal mode, too.
    for (const char *key : {"l", "\r", "\n", "\x1bOC", "\x1b[C", "\x1bOM"}) {
        // Each key gets its own session, so each run starts with the marker on row 4 and one key's
        // effect cannot carry into the next.
        SCOPED_TRACE(testing::PrintToString(key));
        session &s = start({"contents"});
        ASSERT_SCREEN(s, MENU);
        s.send("jj");
        expect_marker_on(s, 6);
        s.send(key);
        EXPECT_ROW(s, 2, page_row("Combat line 01"));
        s.send("h");
        // h from the info page returns to the menu with the marker where it was, on the third
        // entry.
        EXPECT_SCREEN(s, marked_at(MENU, 6));
        s.send(" ");
        EXPECT_EQ(s.wait_exit(), exited_with(0));
    }
}

TEST_F(contents_page, question_mark_opens_exactly_usehelp_ifo_and_returns_to_the_same_entry)
{
    // "?" names the .ifo file itself, so a contents page called usehelp is never the page on
    // using help, not even where no usehelp.ifo stands.
    write_file("help/usehelp.cts", "C:1 0\nH:A contents page called usehelp\n");
    // The two cases run in this order on the same files: the first needs usehelp.ifo, and the
    // second removes it for the rest of the test.
    struct {
        const char *name;
        bool ifo_there;
        std::string shown;
    } cases[] = {
        {"usehelp.ifo beside usehelp.cts", true,
         framed_screen(numbered_lines("Using help line", 2))},
        {"usehelp.cts alone", false, ERROR_SCREEN},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.ifo_there)
            std::filesystem::remove(dir.path() + "/help/usehelp.ifo");
        session &s = start({"contents"});
        ASSERT_SCREEN(s, MENU);
        s.send("j");
        expect_marker_on(s, 5);
        // The marker is on the second entry, moving, so ? alone decides what opens, not the marked
        // entry.
        s.send("?");
        EXPECT_SCREEN(s, c.shown);
        // Space leaves the usehelp page and the error page alike, back to the menu with the marker
        // still on row 5.
        s.send(" ");
        expect_marker_on(s, 5);
        // h on the top menu leaves the viewer.
        s.send("h");
        EXPECT_EQ(s.wait_exit(), exited_with(0));
    }
}

TEST_F(contents_page, missing_link_target_shows_the_error_page_then_the_menu_again)
{
    session &s = start({"contents"});
    ASSERT_SCREEN(s, MENU);
    // One send moves the marker to the second entry and opens it.
    s.send("jl"); // "moving": neither help/moving.ifo nor help/moving.cts exists
    EXPECT_SCREEN(s, ERROR_SCREEN);
    // Space leaves the error page for the menu, not the viewer; the second space then leaves the
    // viewer itself.
    s.send(" ");
    EXPECT_SCREEN(s, marked_at(MENU, 5));
    expect_marker_on(s, 5);
    s.send(" ");
    EXPECT_EQ(s.wait_exit(), exited_with(0));
}

TEST_F(contents_page, page_without_links_ignores_menu_keys)
{
    // Each case gives the file, the rows it must show from screen row 2, and the key that leaves
    // it; the entry cut off before its link still shows, indented by the marker's blank.
    struct {
        const char *name;
        std::string_view file;
        std::vector<std::string> rows; // screen rows from 2
        const char *leave;
    } cases[] = {
        {"headings only",
         "C:1 0\nH:First heading\nH:\nH: Indented heading\n",
         {page_row("First heading"), page_row(""), page_row(" Indented heading"), page_row("")},
         " "},
        {"an entry cut off before its link",
         "C:1 0\nH:Heading\nD:Entry without a link\nD:Its second line\n",
         {page_row("Heading"), page_row("  Entry without a link"),
          page_row("  Its second line"), page_row("")},
         "h"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        write_file("help/nolinks.cts", c.file);
        session &s = start({"nolinks.cts"});
        ASSERT_ROWS(s, 2, grid_of(c.rows));
        // Row 3 is the first entry's line in the second case and a blank heading in the first; in
        // both, its marker cell has the look of plain text.
        EXPECT_TRUE(s.cells_look({{3, MARKER_COL}}, TEXT_LOOK)) << "no marker";
        ASSERT_TRUE(s.wait_until_quiet());
        s.mark();
        // Every menu key, letters and keypad sequences alike, goes out in one send; none may draw
        // anything, so both the output since the mark and the rows must stay unchanged.
        s.send("jkl\r\n?jk\x1bOB\x1bOA\x1bOC\x1bOM\x1bOH\x1bOF\x1b[6~");
        ASSERT_TRUE(s.wait_until_quiet());
        EXPECT_EQ(s.bytes_since_mark(), 0u) << s.output_since_mark();
        EXPECT_ROWS(s, 2, grid_of(c.rows), 0ms);
        // The first case leaves with space and the second with h; both exit with status 0.
        s.send(c.leave);
        EXPECT_EQ(s.wait_exit(), exited_with(0));
    }
}

TEST_F(contents_page, space_h_and_left_leave_both_forms_of_the_menu)
{
    // A page with only a heading is the menu without links; contents is the menu with entries.
    write_file("help/nolinks.cts", "C:1 0\nH:Only a heading\n");
    struct {
        const char *page;
        std::string row2; // the first text row, once the page shows
    } pages[] = {
        {"contents", page_row("Tarvel help")},
        {"nolinks", page_row("Only a heading")},
    };
    for (const auto &p : pages) {
        for (const char *key : {" ", "h", "\x1bOD", "\x1b[D"}) {
            SCOPED_TRACE(std::string(p.page) + ", " + ::testing::PrintToString(key));
            // Both pages are named without their .cts suffix.
            session &s = start({p.page});
            ASSERT_ROW(s, 2, p.row2);
            s.send(key);
            EXPECT_EQ(s.wait_exit(), exited_with(0));
            // This is checked after the exit, on what the viewer left on the terminal, and must be
            // the same for all four keys.
            EXPECT_SCREEN(s, TITLE_SCREEN);
        }
    }
}

TEST_F(contents_page, bad_file_shows_only_the_error_page)
{
    const std::string good_start = "C:1 0\nH:Visible heading\nD:Visible entry\nL:intro\n";
    std::string twenty_one = good_start;
    // good_start holds two display lines, the heading and the entry; headings 3 to 21 add 19 more,
    // so the file has 21, one past the 20 rows of the page area.
    for (int i = 3; i <= 21; ++i)
        twenty_one += "H:Heading " + std::to_string(i) + "\n";
    struct {
        const char *name;
        std::string file;
    } cases[] = {
        {"a heading before the header line", "H:Visible heading\nC:1 0\nD:Entry\nL:intro\n"},
        {"a heading of 76 characters", good_start + "H:" + std::string(76, 'x') + "\n"},
        {"a 21st display line", twenty_one},
        {"a heading between a description and its link",
         "C:1 0\nD:Visible entry\nH:Heading\nL:intro\n"},
        {"a description line cut off by the end of the file", good_start + "D:Unended"},
    };
    // Each bad file shows only the error page, with nothing from the lines read before its fault;
    // as the top page, it is left with space straight out of the viewer.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        write_file("help/bad.cts", c.file);
        session &s = start({"bad"});
        EXPECT_SCREEN(s, ERROR_SCREEN);
        s.send(" ");
        EXPECT_EQ(s.wait_exit(), exited_with(0));
    }
}

TEST_F(contents_page, entry_with_an_empty_line_and_a_comment_among_its_lines_is_one_entry)
{
    // The blank line and the comment between the D lines are skipped without ending the entry, so
    // its three D lines make one entry with one link, to intro.
    write_file("help/three.cts", "C:1 0\n"
                                 "D:First line of the entry\n"
                                 "\n"
                                 "D:Second line\n"
                                 "# a comment among the lines\n"
                                 "D:Third line\n"
                                 "L:intro\n"
                                 "D:The next entry\n"
                                 "L:combat\n");
    session &s = start({"three"});
    // Rows 2 to 6 hold the first entry's three lines marked on its first line only, then the next
    // entry, then the page area's first empty row.
    const std::string first_marked = grid_of({
        page_row("> First line of the entry"),
        page_row("  Second line"),
        page_row("  Third line"),
        page_row("  The next entry"),
        page_row(""),
    });
    ASSERT_ROWS(s, 2, first_marked);
    EXPECT_TRUE(s.cells_look({{2, MARKER_COL}}, MARKER_LOOK));
    // Rows 3 and 4 continue the marked entry and row 5 is the unmarked next one; none of their
    // marker cells may take the marker's colour.
    EXPECT_TRUE(s.cells_look({{3, MARKER_COL}, {4, MARKER_COL}, {5, MARKER_COL}}, TEXT_LOOK));

    // One j passes all three lines of the first entry and marks the next, on row 5.
    s.send("j");
    EXPECT_ROWS(s, 2, grid_of({
                          page_row("  First line of the entry"),
                          page_row("  Second line"),
                          page_row("  Third line"),
                          page_row("> The next entry"),
                      }));
    s.send("k");
    EXPECT_ROWS(s, 2, first_marked);
    s.send("l");
    EXPECT_ROW(s, 2, page_row("Intro line 01"));
    // The first h returns to the menu; the second leaves the viewer.
    s.send("hh");
    EXPECT_EQ(s.wait_exit(), exited_with(0));
}

TEST_F(contents_page, twenty_display_lines_fill_the_page_area)
{
    // A heading at its limit of 75 characters, then 19 one-line entries.
    std::string file = "C:1 0\nH:" + std::string(75, '=') + "\n";
    // Nineteen entries of one D line and one link each, with the heading, make exactly 20 display
    // lines, screen rows 2 to 21.
    for (int i = 1; i <= 19; ++i)
        file += "D:Entry " + std::to_string(i) + "\nL:intro\n";
    write_file("help/full.cts", file);
    session &s = start({"full"});
    // The 75-character heading leaves one blank column before the right frame edge, and all 20
    // lines show without scrolling.
    EXPECT_SCREEN(s, R"(
                     dedazovade standalone helpfile viewer                      |
 +----------------------------------------------------------------------------+ |
 |=========================================================================== | |
 |> Entry 1                                                                   | |
 |  Entry 2                                                                   | |
 |  Entry 3                                                                   | |
 |  Entry 4                                                                   | |
 |  Entry 5                                                                   | |
 |  Entry 6                                                                   | |
 |  Entry 7                                                                   | |
 |  Entry 8                                                                   | |
 |  Entry 9                                                                   | |
 |  Entry 10                                                                  | |
 |  Entry 11                                                                  | |
 |  Entry 12                                                                  | |
 |  Entry 13                                                                  | |
 |  Entry 14                                                                  | |
 |  Entry 15                                                                  | |
 |  Entry 16                                                                  | |
 |  Entry 17                                                                  | |
 |  Entry 18                                                                  | |
 |  Entry 19                                                                  | |
 +----------------------------------------------------------------------------+ |
                                                                                |
)");
    // Eighteen j's take the marker from Entry 1 on row 3 to Entry 19 on row 21, the page area's
    // last row, just above the frame's bottom edge on row 22.
    s.send(std::string(18, 'j'));
    EXPECT_ROWS(s, 20, grid_of({
                           page_row("  Entry 18"),
                           page_row("> Entry 19"),
                           FRAME_EDGE,
                       }));
    EXPECT_TRUE(s.cells_look({{21, MARKER_COL}}, MARKER_LOOK));
    EXPECT_TRUE(s.cells_look(FRAME_CELLS, FRAME_LOOK));
    s.send(" ");
    EXPECT_EQ(s.wait_exit(), exited_with(0));
}

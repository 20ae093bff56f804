// Help text beyond ASCII: UTF-8 in a UTF-8 locale, and the same bytes in the C locale, on the
// screen. Whatever a line holds, it stays inside its row of the page area and leaves the frame
// and the rows below it as they were.
#include "harness.h"
#include "screens.h"

#include <string>
#include <string_view>
#include <vector>

using namespace screen;

namespace {

run_options in_locale(const char *name)
{
    run_options options;
    options.lang = name;
    options.lc_all = name;
    return options;
}

// The window's rows as a grid, frame included, with `rows` from the top of the page area.
std::string window_grid(const std::vector<std::string> &rows)
{
    return grid_of(window_rows(rows));
}

// 25 characters of three bytes each: a line at the 75-byte limit, 50 columns wide.
const std::string CJK_25 = "漢字の説明書漢字の説明書漢字の説明書漢字の説明書漢";

struct text_case {
    const char *name;
    std::string line; // the bytes of one page line
    std::string utf8; // the row's text in a UTF-8 locale
    int utf8_cells;   // the columns it takes there
    std::string c;    // the row's text in the C locale: one '?' for each byte above 127
};

const std::vector<text_case> &text_cases()
{
    static const std::vector<text_case> cases = {
        {"accented letters", "café naïve", "café naïve", 10, "caf?? na??ve"},
        {"wide characters at the byte limit", CJK_25, CJK_25, 50, std::string(75, '?')},
        {"a lone byte 0xE9", "ab\xE9" "cd", "ab\uFFFDcd", 5, "ab?cd"},
        {"a C1 control character is one replacement", "a\xC2\x85" "b", "a\uFFFDb", 3, "a??b"},
        {"a sequence cut short mid-line", "x\xE4\xB8" "y", "x\uFFFD\uFFFDy", 4, "x??y"},
        {"a sequence cut short by the line end", "end\xE4\xB8", "end\uFFFD\uFFFD", 5, "end??"},
        {"a combining mark", "cafe\xCC\x81 ok", "cafe\xCC\x81 ok", 7, "cafe?? ok"},
        // Joined to the cell before, it would land on the frame.
        {"a combining mark with nothing before it", "\xCC\x81" "abc", "abc", 3, "??abc"},
        {"a tab that would reach past column 76", std::string(73, 'a') + "\tz",
         std::string(73, 'a') + "   ", 76, std::string(73, 'a') + "   "},
        {"a wide character with one column left", "\t" + std::string(68, 'b') + "字",
         std::string(7, ' ') + std::string(68, 'b') + " ", 76,
         std::string(7, ' ') + std::string(68, 'b') + "?"},
        {"a wide character that just fits", "\t" + std::string(67, 'b') + "字",
         std::string(7, ' ') + std::string(67, 'b') + "字", 76,
         std::string(7, ' ') + std::string(67, 'b') + "??"},
    };
    return cases;
}

constexpr std::string_view LAST_LINE = "The row after the others";

// An info page with one case per row, then LAST_LINE.
std::string text_page()
{
    std::vector<std::string> lines;
    for (const auto &c : text_cases())
        lines.push_back(c.line);
    lines.push_back(std::string(LAST_LINE));
    return info_file(lines);
}

class utf8_text : public screen_test {
  protected:
    // Shows the page of cases and checks each row against `row_of`, then the frame.
    template <typename Row> void check_text_page(const char *locale, Row row_of)
    {
        for (const auto &c : text_cases())
            ASSERT_LE(c.line.size(), 75u) << c.name << ": a page line holds at most 75 bytes";
        write_file("help/text.ifo", text_page());
        session &s = start({"text"}, in_locale(locale));
        std::vector<std::string> rows;
        for (const auto &c : text_cases())
            rows.push_back(row_of(c));
        rows.push_back(page_row(LAST_LINE));
        // A grid row with a combining mark holds more characters than the screen has
        // columns, which a grid may not; so wait for the last row, then compare row by row.
        ASSERT_ROW(s, 2 + int(text_cases().size()), page_row(LAST_LINE));
        ASSERT_TRUE(s.wait_until_quiet());
        const std::vector<std::string> window = window_rows(rows); // screen rows 1 to 22
        for (size_t i = 0; i < window.size(); ++i) {
            bool is_case = i >= 1 && i <= text_cases().size();
            SCOPED_TRACE(is_case ? text_cases()[i - 1].name : "a row after the cases");
            EXPECT_EQ(compare_rows(s.screen_text(), 1 + int(i), {window[i]}), "");
        }
        EXPECT_TRUE(s.cells_look(FRAME_CELLS, FRAME_LOOK));
        s.send(" ");
        EXPECT_EQ(s.wait_exit(), exited_with(0));
    }
};

} // namespace

TEST_F(utf8_text, page_text_in_a_utf8_locale_is_drawn_by_character)
{
    check_text_page("C.UTF-8", [](const text_case &c) { return page_row(c.utf8, c.utf8_cells); });
}

TEST_F(utf8_text, page_text_in_the_c_locale_shows_each_byte_above_127_as_a_question_mark)
{
    check_text_page("C", [](const text_case &c) { return page_row(c.c); });
}

TEST_F(utf8_text, accented_and_wide_characters_take_their_true_widths)
{
    write_file("help/text.ifo", "Title\ncafé\n" + CJK_25 + "\n");
    session &s = start({"text"}, in_locale("C.UTF-8"));
    ASSERT_ROWS(s, 2, grid_of({page_row("café", 4), page_row(CJK_25, 50)}));
    EXPECT_EQ(s.cell(2, 5).text, "é");
    EXPECT_EQ(s.cell(2, 5).width, 1);
    EXPECT_EQ(s.cell(2, 6).text, " ");
    for (int col = 2; col < 52; col += 2) {
        SCOPED_TRACE("column " + std::to_string(col));
        EXPECT_EQ(s.cell(3, col).width, 2);
    }
    EXPECT_EQ(s.cell(3, 2).text, "漢");
    EXPECT_EQ(s.cell(3, 50).text, "漢");
    EXPECT_EQ(s.cell(3, 52).text, " ");
    EXPECT_EQ(s.cell(3, FRAME_COL).text, "|");
    EXPECT_TRUE(s.cells_look({{3, FRAME_COL}}, FRAME_LOOK));
    s.send("h");
    EXPECT_EQ(s.wait_exit(), exited_with(0));
}

TEST_F(utf8_text, contents_page_with_utf8_heading_and_descriptions)
{
    write_file("help/menu.cts", "C:1 0\n"
                                "H:Überblick — 概要\n"
                                "D:Café au lait: naïve\n"
                                "L:cafe\n"
                                "D:漢字 entry\n"
                                "L:kanji.ifo\n");
    write_file("help/kanji.ifo", "Title\n漢字\n");
    struct {
        const char *locale;
        std::vector<std::string> rows; // screen rows 2 to 4, the first entry marked
        std::string linked_row;        // row 2 of the linked page
    } cases[] = {
        {"C.UTF-8",
         {page_row("Überblick — 概要", 16), page_row("> Café au lait: naïve", 21),
          page_row("  漢字 entry", 12)},
         page_row("漢字", 4)},
        {"C",
         {page_row("??berblick ??? ??????"), page_row("> Caf?? au lait: na??ve"),
          page_row("  ?????? entry")},
         page_row("??????")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.locale);
        session &s = start({"menu"}, in_locale(c.locale));
        std::vector<std::string> second_marked = c.rows;
        second_marked[1][MARKER_COL] = ' ';
        second_marked[2][MARKER_COL] = '>';
        ASSERT_ROWS(s, 1, window_grid(c.rows));
        EXPECT_TRUE(s.cells_look({{3, MARKER_COL}}, MARKER_LOOK));
        s.send("j");
        EXPECT_ROWS(s, 1, window_grid(second_marked));
        EXPECT_TRUE(s.cells_look({{4, MARKER_COL}}, MARKER_LOOK));
        s.send("l");
        EXPECT_ROWS(s, 1, window_grid({c.linked_row}));
        s.send("h");
        EXPECT_ROWS(s, 1, window_grid(second_marked));
        EXPECT_TRUE(s.cells_look(FRAME_CELLS, FRAME_LOOK));
        s.send(" ");
        EXPECT_EQ(s.wait_exit(), exited_with(0));
    }
}

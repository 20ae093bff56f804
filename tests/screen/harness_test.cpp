// Self-tests of the screen-test harness, run against small shell commands rather than the
// viewer, so that a fault found here is the harness's own.
#include "harness.h"

#include <gtest/gtest-spi.h>
#include <vterm.h>

#include <csignal>
#include <cstring>
#include <iostream>
#include <fstream>
#include <iterator>

using namespace screen;
using namespace std::string_view_literals;

namespace {

// Each self-test runs this shell with "-c" and a script, so what reaches the screen comes from
// printf, echo, stty and cat alone.
const std::string SH = "/bin/sh";

// Run a shell command in a small terminal, so that whole-screen grids stay short.
run_options shell(int rows = 3, int cols = 12)
{
    // Only the program and the size are set; term, lang, env, user and limits keep the defaults of
    // run_options. With the defaults, shell() gives 3 rows of 12 columns, which is why the
    // whole-screen grids below have three lines of twelve characters between the bars.
    run_options o;
    o.program = SH;
    o.rows = rows;
    o.cols = cols;
    return o;
}

// Returns the failures that a check reported, instead of failing the test.
template <typename Check> std::vector<std::string> failures_of(Check check)
{
    ::testing::TestPartResultArray results;
    {
        ::testing::ScopedFakeTestPartResultReporter reporter(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
        // The check runs while the fake reporter is in scope, so its failures land in results
        // instead of failing this test; at the closing brace, reporting returns to normal.
        check();
    }
    std::vector<std::string> messages;
    // The messages are kept in the order reported; an empty vector means the check passed.
    for (int i = 0; i < results.size(); ++i)
        messages.push_back(results.GetTestPartResult(i).message());
    return messages;
}

// The harness's own cases, apart from the viewer's screen_test cases in the same run.
class harness_test : public screen_test {
};

} // namespace

TEST(harness_grid, parses_rows_by_their_closing_bar)
{
    // An empty rows marks a grid that must be rejected. In "raw string layout" only the last bar
    // closes a line, so "|c|" yields "|c", and a final line of blanks after the last bar is the
    // raw string's closing indentation, not a row.
    struct {
        const char *name;
        std::string_view grid;
        std::vector<std::string> rows; // empty: malformed
    } cases[] = {
        {"raw string layout", "\nab|\n|c|\n", {"ab", "|c"}},
        {"indented closing line", "\nab|\ncd|\n    ", {"ab", "cd"}},
        {"trailing blanks kept", "\na  |\n", {"a  "}},
        {"no leading newline", "ab|", {"ab"}},
        {"missing bar", "\nab|\ncd\n", {}},
        {"blank line inside", "\nab|\n\ncd|\n", {}},
        {"nothing", "\n", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        auto rows = parse_grid(c.grid, &error);
        // A rejected grid must also come with an error message, so that a test's failure explains
        // itself.
        if (c.rows.empty()) {
            EXPECT_FALSE(rows);
            EXPECT_FALSE(error.empty());
        } else {
            // ASSERT, so that *rows is never read when parsing failed; the error is shown with it.
            ASSERT_TRUE(rows) << error;
            EXPECT_EQ(*rows, c.rows);
        }
    }
}

TEST(harness_grid, mismatch_marks_the_first_differing_row_in_both_grids)
{
    // Three rows of five cells; the bar inside "ab|cd" is screen text, not a closing bar.
    std::vector<std::string> screen = {"title", "ab|cd", "last "};
    EXPECT_EQ(compare_rows(screen, 0, {"title", "ab|cd", "last "}), "");
    EXPECT_EQ(compare_rows(screen, 1, {"ab|cd"}), "");

    // Rows 1 and 2 both differ here, but only row 1, the first, is marked with '>', and the column
    // given is the first differing one within it: 'x' against 'c' at column 3.
    EXPECT_EQ(compare_rows(screen, 0, {"title", "ab|xd", "lost "}),
              "the screen differs from the expected grid at row 1, column 3\n"
              "expected:\n"
              "   0 |title|\n"
              ">  1 |ab|xd|\n"
              "   2 |lost |\n"
              "actual:\n"
              "   0 |title|\n"
              ">  1 |ab|cd|\n"
              "   2 |last |\n");

    // Starting at row 2, the second expected row would be row 3, past a 3-row screen, so this must
    // not compare as equal.
    EXPECT_NE(compare_rows(screen, 2, {"last ", "extra"}), "") << "rows past the screen";
}

TEST(harness_cells, rectangles_and_boxes)
{
    // Both corners are inclusive and cells come row by row: rows 1 to 2 by columns 2 to 3 give
    // four cells. A box gives only its border, so the 3 by 3 box leaves out its centre (1, 1) and
    // has 8 cells.
    EXPECT_EQ(rect_cells(1, 2, 2, 3), (std::vector<pos>{{1, 2}, {1, 3}, {2, 2}, {2, 3}}));
    EXPECT_EQ(box_cells(0, 0, 2, 2),
              (std::vector<pos>{{0, 0}, {0, 1}, {0, 2}, {1, 0}, {1, 2}, {2, 0}, {2, 1}, {2, 2}}));
    // Rows 1 to 22 and columns 1 to 78: the top and bottom rows give 78 cells each, and each of
    // the 20 rows between them gives its two side cells, 156 + 40 = 196, with no corner counted
    // twice.
    EXPECT_EQ(box_cells(1, 1, 22, 78).size(), 2u * 78 + 2 * 20);
}

TEST(harness_repeat, repeats_are_written_out_and_all_else_passes)
{
    struct {
        const char *name;
        std::vector<std::string> reads; // fed one after another
        std::string expected;
    } cases[] = {
        {"a repeat after ASCII", {"-\x1b[3b"}, "----"},
        {"no count repeats once", {"x\x1b[b"}, "xx"},
        {"a count of 0 repeats once", {"x\x1b[0b"}, "xx"},
        {"a UTF-8 character", {"\xc3\xa9\x1b[2b"}, "\xc3\xa9\xc3\xa9\xc3\xa9"},
        {"a sequence split between reads", {"ab\x1b", "[", "2", "b+"}, "abbb+"},
        {"a character split between reads", {"\xc3", "\xa9\x1b[1b"}, "\xc3\xa9\xc3\xa9"},
        {"nothing before it to repeat", {"\x1b[4b"}, ""},
        {"a control character is not repeated", {"a\r\x1b[2b"}, "a\raa"},
        {"other sequences pass", {"\x1b[31m\x1b[?25l\x1b(B\x1b" "7\x1b[5;1H"},
         "\x1b[31m\x1b[?25l\x1b(B\x1b" "7\x1b[5;1H"},
        {"a private sequence ending in b passes", {"x\x1b[?5b"}, "x\x1b[?5b"},
        {"a title's text is not repeated", {"a\x1b]0;title\x07\x1b[1b"},
         "a\x1b]0;title\x07" "a"},
        {"a title ended by ESC backslash", {"a\x1b]2;t\x1b\\\x1b[1b"}, "a\x1b]2;t\x1b\\a"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh expander per case, so no last character carries over from one case into the
        // next.
        repeat_expander expander;
        std::string out;
        // The reads go through one expander in turn, so a sequence or character cut between reads
        // is still joined: "ab\x1b", "[", "2", "b+" gives "abbb+".
        for (const std::string &bytes : c.reads)
            out += expander.expand(bytes);
        EXPECT_EQ(out, c.expected);
    }
}

// libvterm 0.1.4 puts the character after a repeat that ends one column before the right
// margin at the start of the next line; ncurses draws a frame's dashes so in the C locale.
TEST_F(harness_test, a_repeat_that_ends_before_the_last_column_wraps_nothing)
{
    // '+', '-', then nine more '-' from the repeat: 11 columns, so the closing '+' falls in column
    // 11, the last of 12.
    const char *bytes = "+-\x1b[9b+";
    // exec cat keeps the program, and so the terminal, open after the printf, so the screen can be
    // read.
    session &s = start({"-c", "printf '+-\\033[9b+'; exec cat"}, shell(2, 12));
    EXPECT_SCREEN(s, R"(
+----------+|
            |
)");
    // After the '+' fills the last column, the cursor stays on row 0 there instead of moving to
    // row 1.
    EXPECT_EQ(s.cursor(), (pos{0, 11}));

    // What the library itself makes of the bytes, shown and not checked, so that the note
    // says when the expansion is no longer needed.
    VTerm *raw = vterm_new(2, 12);
    // The same size as the session, with UTF-8 on and the screen reset so that its cells can be
    // read; the bytes go in without the harness's expansion.
    vterm_set_utf8(raw, 1);
    vterm_screen_reset(vterm_obtain_screen(raw), 1);
    vterm_input_write(raw, bytes, std::strlen(bytes));
    VTermScreenCell last;
    vterm_screen_get_cell(vterm_obtain_screen(raw), VTermPos{0, 11}, &last);
    std::cout << "libvterm alone " << (last.chars[0] == '+' ? "puts" : "does not put")
              << " the '+' in the last column\n";
    vterm_free(raw);
}

TEST_F(harness_test, whole_screen_text_and_cursor)
{
    // The bar in "  two  |" is text on the screen; in the grid, the last bar of each line closes
    // the row.
    session &s = start({"-c", "printf 'one\\n  two  |\\nend'; exec cat"}, shell());
    EXPECT_SCREEN(s, R"(
one         |
  two  |    |
end         |
)");
    // The final "end" has no newline after it, so the cursor stays on row 2 just after it.
    EXPECT_EQ(s.cursor(), (pos{2, 3}));
    // grid_text writes each row with its closing bar and a newline, the same form a grid is
    // written in.
    EXPECT_EQ(s.grid_text(), "one         |\n  two  |    |\nend         |\n");
}

TEST_F(harness_test, cursor_visibility)
{
    // Hidden and shown again as an xterm is told to (civis, then cnorm), a key in between.
    session &s = start(
        {"-c", "printf 'hidden\\033[?25l'; read a; printf '\\033[?12l\\033[?25hshown'; exec cat"},
        shell());
    // A new terminal shows the cursor until the program hides it.
    EXPECT_TRUE(s.cursor_visible()) << "before the program says anything";
    ASSERT_ROW(s, 0, "hidden");
    EXPECT_FALSE(s.cursor_visible());
    // The newline ends "read a", so the second printf runs and shows the cursor again.
    s.send("\n");
    ASSERT_ROW(s, 1, "shown");
    EXPECT_TRUE(s.cursor_visible());
}

TEST_F(harness_test, colours_and_attributes_by_cell)
{
    session &s = start(
        {"-c", "printf '\\033[31;40mR\\033[34;40mB\\033[0m.\\033[30mK\\033[1;7mX\\033[0m'; exec cat"},
        shell());
    ASSERT_ROW(s, 0, "RB.KX");
    // A look is written as {foreground, background}; R was set to red on black.
    EXPECT_TRUE(s.cells_look({{0, 0}}, {colour::RED, colour::BLACK}));
    EXPECT_TRUE(s.cells_look({{0, 1}}, {colour::BLUE, colour::BLACK}));
    // {} is the default look: '.' after the reset, the blank after X, and a cell of row 1 that was
    // never written.
    EXPECT_TRUE(s.cells_look({{0, 2}, {0, 5}, {1, 0}}, {}));
    // SGR 30 sets only the foreground, so K is black on the default background, and both must stay
    // told apart.
    screen_cell black = s.cell(0, 3);
    EXPECT_EQ(black.fg, colour::BLACK) << "explicit black must not read as the default";
    EXPECT_EQ(black.bg, colour::DEFAULT);
    screen_cell x = s.cell(0, 4);
    EXPECT_EQ(x.text, "X");
    // X keeps the black foreground from before and adds bold (1) and reverse (7).
    EXPECT_TRUE(x.bold);
    EXPECT_TRUE(x.reverse);
    EXPECT_EQ(s.cell(0, 5).text, " ");

    // The rectangle covers R, B and '.', of which only R is red on black, so the one failure
    // counts 2 of 3 cells and lists B with its colour numbers.
    auto failures = failures_of([&] {
        EXPECT_TRUE(s.cells_look(rect_cells(0, 0, 0, 2), {colour::RED, colour::BLACK}));
    });
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_NE(failures[0].find("2 of 3 cells"), std::string::npos) << failures[0];
    EXPECT_NE(failures[0].find("(0, 1) 'B' fg 4 bg 0"), std::string::npos) << failures[0];
}

TEST_F(harness_test, utf8_and_wide_characters)
{
    // Screen of 1 by 6: 'a', the wide character (2 cells), 'b' and the accented e fill 5 cells,
    // leaving one blank; the grid's source row is one character shorter for the wide one.
    session &s = start({"-c", "printf 'a\\344\\270\\255b\\303\\251'; exec cat"}, shell(1, 6));
    ASSERT_SCREEN(s, "\na中bé |\n");
    EXPECT_EQ(s.cell(0, 1).text, "中");
    EXPECT_EQ(s.cell(0, 1).width, 2);
    // The cell after a wide character is its right half and holds no text, so the next character
    // sits at column 4, not 3.
    EXPECT_EQ(s.cell(0, 2).text, "");
    EXPECT_EQ(s.cell(0, 4).text, "é");
}

TEST_F(harness_test, failed_wait_reports_grids_and_standard_error)
{
    session &s = start({"-c", "echo oops >&2; printf 'shown'"}, shell());
    // Waiting for the exit first means the screen is final, so the failure below comes from its
    // contents alone.
    ASSERT_EQ(s.wait_exit(), exited_with(0));
    // A 0 ms deadline checks the screen once; the expected text is padded to the 12-column width
    // before comparison.
    auto failures = failures_of([&] { EXPECT_ROW(s, 0, "hidden", 0ms); });
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_NE(failures[0].find(">  0 |hidden      |\n"), std::string::npos) << failures[0];
    EXPECT_NE(failures[0].find(">  0 |shown       |\n"), std::string::npos) << failures[0];
    EXPECT_NE(failures[0].find("exited with status 0"), std::string::npos) << failures[0];
    EXPECT_NE(failures[0].find("standard error:\noops\n"), std::string::npos) << failures[0];
}

TEST_F(harness_test, malformed_grids_fail_at_once)
{
    // cat keeps the program running, so nothing but the grid could end the wait early.
    session &s = start({"-c", "exec cat"}, shell());
    struct {
        const char *name;
        const char *grid;
        // "too narrow" has an 11-column ASCII row on a 12-column screen, which can never match;
        // "too few rows" gives 1 row for a 3-row screen.
        const char *reason;
    } cases[] = {
        {"no bar", "\n            |\n            \n            |\n", "does not end in '|'"},
        {"too narrow", "\n           |\n            |\n            |\n", "11 columns wide"},
        {"too few rows", "\n            |\n", "the grid has 1 rows"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A deadline no test could wait out: the failure must come from the grid alone.
        auto result = s.wait_for_screen(c.grid, 600000ms);
        ASSERT_FALSE(result);
        EXPECT_NE(std::string(result.message()).find(c.reason), std::string::npos)
            << result.message();
    }
}

TEST_F(harness_test, standard_error_is_captured_apart_and_exit_status_returned)
{
    // Standard output goes to the screen while standard error is captured apart, so row 1 stays
    // blank though "err" was written.
    session &s = start({"-c", "echo out; echo err >&2; exit 3"}, shell());
    EXPECT_EQ(s.wait_exit(), exited_with(3));
    EXPECT_EQ(s.row_text(0), "out         ");
    EXPECT_EQ(s.row_text(1), "            ");
    EXPECT_EQ(s.stderr_text(), "err\n");
}

TEST_F(harness_test, exit_by_signal)
{
    // $$ is the shell's own process, so it ends by its own SIGTERM.
    session &s = start({"-c", "kill -TERM $$"}, shell());
    EXPECT_EQ(s.wait_exit(), killed_by(SIGTERM));
}

TEST_F(harness_test, wait_exit_gives_up_at_the_deadline)
{
    session &s = start({"-c", "exec cat"}, shell());
    // A running cat cannot exit within 0 ms, so the result is a default exit_status; SIGKILL then
    // ends it.
    EXPECT_EQ(s.wait_exit(0ms), exit_status{});
    s.send_signal(SIGKILL);
    EXPECT_EQ(s.wait_exit(), killed_by(SIGKILL));
}

TEST_F(harness_test, keys_reach_the_program_and_bytes_are_counted)
{
    // Echo off, so the screen and the byte count hold only what the program writes: "ready" and a
    // line ending make the 7 bytes below.
    session &s = start({"-c", "stty -echo; printf 'ready\\n'; exec cat"}, shell());
    ASSERT_ROW(s, 0, "ready");
    EXPECT_EQ(s.bytes_out(), 7u);
    s.mark();
    // cat gets the line and writes it back as "abc\r\n", 5 bytes since the mark.
    s.send("abc\r");
    EXPECT_ROW(s, 1, "abc");
    EXPECT_EQ(s.output_since_mark(), "abc\r\n");
    EXPECT_EQ(s.bytes_since_mark(), 5u);
    s.mark();
    EXPECT_TRUE(s.wait_until_quiet(20ms));
    EXPECT_EQ(s.bytes_since_mark(), 0u);
}

TEST_F(harness_test, wait_until_quiet_fails_while_output_goes_on)
{
    // yes never stops writing, so no quiet spell comes before the deadline and the wait fails.
    session &s = start({"-c", "yes"}, shell());
    EXPECT_FALSE(s.wait_until_quiet(200ms, 50ms));
    EXPECT_GT(s.bytes_out(), 0u);
}

TEST_F(harness_test, terminal_modes_are_readable)
{
    session &s = start({"-c", "stty -echo -icanon; printf x; exec cat"}, shell());
    ASSERT_ROW(s, 0, "x");
    // The modes are read after the program changed them, so ECHO and ICANON are both cleared.
    termios modes = s.tty_modes();
    EXPECT_EQ(modes.c_lflag & (ECHO | ICANON), 0u);
}

TEST_F(harness_test, resize_reaches_the_program)
{
    // Echo off, so that the trap's report is the only thing written after the first size.
    session &s = start(
        {"-c", "stty -echo; trap 'stty size' WINCH; stty size; while :; do read x; done"},
        shell(4, 20));
    // stty size prints rows, then columns.
    ASSERT_ROW(s, 0, "4 20");
    s.resize(6, 30);
    EXPECT_EQ(s.rows(), 6);
    EXPECT_EQ(s.cols(), 30);
    // The shell may run its trap only once the read returns.
    s.send("\r");
    // The trap's report of the new size is the only output after row 0, since echo is off.
    EXPECT_ROW(s, 1, "6 30");
}

TEST_F(harness_test, hang_up_ends_the_program)
{
    session &s = start({"-c", "printf up; exec cat"}, shell());
    ASSERT_ROW(s, 0, "up");
    s.hang_up();
    // cat replaced the shell through exec and ends by the hang-up signal.
    EXPECT_EQ(s.wait_exit(), killed_by(SIGHUP));
    EXPECT_EQ(s.row_text(0), "up          ") << "the last picture stays";
    // Once hung up, send reports that the bytes cannot reach the program.
    EXPECT_FALSE(s.send("x"));
}

TEST_F(harness_test, hang_up_with_sighup_ignored)
{
    run_options o = shell();
    // An ignored signal stays ignored across exec, so cat outlives the hang-up as well as the
    // shell.
    o.ignore_sighup = true;
    // The shell outlives the hang-up and goes on after cat, whose read may end
    // at the end of the input or with an error (it then says so first).
    session &s = start({"-c", "printf up; cat; echo \"after cat\" >&2"}, o);
    ASSERT_ROW(s, 0, "up");
    s.hang_up();
    // The shell reaches its last command, echo, so it exits with status 0.
    EXPECT_EQ(s.wait_exit(), exited_with(0));
    EXPECT_NE(s.stderr_text().find("after cat\n"), std::string::npos) << s.stderr_text();
}

TEST_F(harness_test, files_land_in_the_working_directory_byte_for_byte)
{
    // A string_view literal keeps the NUL and everything after it: 7 bytes, with CR LF, 0xff and a
    // lone CR.
    const auto bytes = "a\0b\r\n\xff\r"sv;
    write_file("help/sub/page.ifo", bytes);
    std::ifstream in(dir.path() + "/help/sub/page.ifo", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), bytes);

    // 60 columns, so that the directory's path fits on row 1.
    session &s = start({"-c", "wc -c < help/sub/page.ifo; pwd"}, shell(3, 60));
    EXPECT_EQ(s.wait_exit(), exited_with(0));
    // The blank after "7" rules out a longer count that starts with 7.
    EXPECT_EQ(s.row_text(0).substr(0, 2), "7 ");
    EXPECT_EQ(s.row_text(1).substr(0, dir.path().size() + 1), dir.path() + " ");
}

TEST_F(harness_test, environment_and_limits)
{
    run_options o = shell(3, 60);
    o.term = "vt100";
    o.lang = "C";
    o.env = {{"EXTRA", "yes"}, {"LC_ALL", "POSIX"}};
    o.max_open_files = 16;
    // COLUMNS is not set by the harness here, so the shell prints "none".
    session &s = start({"-c", "echo $TERM $LANG $LC_ALL $EXTRA ${COLUMNS-none}; ulimit -n"}, o);
    EXPECT_EQ(s.wait_exit(), exited_with(0));
    // The 22 characters of the echo, then two blanks, so nothing else follows on the row.
    EXPECT_EQ(s.screen_text()[0].substr(0, 24), "vt100 C POSIX yes none  ");
    EXPECT_EQ(s.screen_text()[1].substr(0, 3), "16 ");

    run_options bare = shell(3, 60);
    // An empty term leaves TERM unset in the program's environment.
    bare.term = "";
    session &t = start({"-c", "echo ${TERM-unset}"}, bare);
    EXPECT_EQ(t.wait_exit(), exited_with(0));
    EXPECT_EQ(t.row_text(0).substr(0, 6), "unset ");
}

TEST_F(harness_test, runs_as_another_user)
{
    // Only root can start a program as another user.
    if (geteuid() != 0)
        GTEST_SKIP() << "changing user needs root";
    run_options o = shell();
    o.uid = 65534;
    session &s = start({"-c", "id -u"}, o);
    EXPECT_EQ(s.wait_exit(), exited_with(0));
    EXPECT_EQ(s.row_text(0), "65534       ");
}

TEST_F(harness_test, a_directory_closed_to_others_is_named)
{
    // If the test directory already lies under a closed directory, that one would be named
    // instead, so the check could not tell anything.
    if (std::string closed = unreachable_by_others(dir.path()); !closed.empty())
        GTEST_SKIP() << "the test directory itself lies under " << closed << " (TMPDIR)";
    make_dir("closed/inner");
    set_mode("closed", 0700);
    // Mode 0700 shuts others out of closed, so that is the directory named for a path below it.
    EXPECT_EQ(unreachable_by_others(dir.path() + "/closed/inner"), dir.path() + "/closed");
}

TEST_F(harness_test, a_program_that_cannot_start_says_so)
{
    run_options o = shell();
    // No program at this path, so the child reports the failed exec on standard error and exits
    // with 127.
    o.program = dir.path() + "/no-such-program";
    session &s = start({}, o);
    EXPECT_EQ(s.wait_exit(), exited_with(127));
    EXPECT_EQ(s.stderr_text(), "harness: exec failed\n");
}

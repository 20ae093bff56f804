// Screen tests: run a real program in a pseudo-terminal and read its screen through libvterm,
// with checks that report to GoogleTest. The pty and the screen are terminal.h's; this adds
// the test fixture, grids and failures at the test's own line.
//
// A test writes its page files into a fresh temporary directory, starts the program there in a
// pty of a fixed size, sends keys as bytes and waits, with a deadline, until the screen shows
// what it expects:
//
//     TEST_F(screen_test, missing_page_shows_the_error_page)
//     {
//         write_file("help/intro.ifo", "Hello\n");
//         session &s = start({"nosuch"});
//         EXPECT_ROW(s, 9, "              The requested help file is either bad or missing.");
//         s.send(" ");
//         EXPECT_EQ(s.wait_exit(), exited_with(0));
//     }
//
// Expected screens are grids written as raw strings, one text line per screen row, by the
// rules of parse_grid (terminal.h): each line ends in a '|' that is not part of the row.
//   - a row holds exactly the screen's width, no padding is implied, so the closing bars line
//     up in one column in the source. (A wide character fills two screen cells but is written
//     once, as screen_text shows it, so its row is one character shorter in the source.)
//   - a grid for wait_for_screen has exactly one line per screen row; wait_for_rows checks a
//     block of rows starting at a given row.
// wait_for_row takes one row's text without the bar; the text is padded with blanks to the
// screen's width (one column per character).
//
// A key that must change nothing: mark(), send it, wait_until_quiet(), then expect
// bytes_since_mark() == 0 or the same screen.
//
// On a mismatch the failure shows the expected and the actual rows, each as "NN |row|", with
// the first differing row marked by '>', and the program's standard error if it wrote any.
#pragma once

#include "terminal.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

// The build passes the programs under test; a harness without them cannot run anything.
#ifndef TARVELHELP_BIN
#error "TARVELHELP_BIN must name the viewer binary"
#endif

namespace screen {

// A program in a terminal (the viewer unless options.program names another) whose checks
// report to GoogleTest.
class session : public terminal {
  public:
    session(const std::string &dir, const std::vector<std::string> &args,
            const run_options &options = {});

    // Wait until the whole screen equals grid; fails at the deadline, or at once when the
    // program has closed the terminal or the grid is malformed.
    ::testing::AssertionResult wait_for_screen(std::string_view grid,
                                               milliseconds deadline = DEFAULT_DEADLINE);
    // The same for a block of rows starting at first_row.
    ::testing::AssertionResult wait_for_rows(int first_row, std::string_view grid,
                                             milliseconds deadline = DEFAULT_DEADLINE);
    // The same for one row, text padded with blanks to the screen's width.
    ::testing::AssertionResult wait_for_row(int row, std::string_view text,
                                            milliseconds deadline = DEFAULT_DEADLINE);
    // Whether every listed cell has the look's colours and attribute flags; the failure
    // lists the cells that do not. An empty list is a mistake in the test, and fails.
    ::testing::AssertionResult cells_look(const std::vector<pos> &cells, look expected) const;
};

// The fixture: a temporary directory, and the sessions started in it (ended before the
// directory goes).
class screen_test : public ::testing::Test {
  protected:
    void write_file(const std::string &rel, std::string_view bytes) { dir.write_file(rel, bytes); }
    void make_dir(const std::string &rel) { dir.make_dir(rel); }
    void set_mode(const std::string &rel, mode_t mode) { dir.set_mode(rel, mode); }
    // Start a program (the viewer unless options.program says otherwise) in the directory.
    session &start(const std::vector<std::string> &args, const run_options &options = {});
    // Make the file rel unreadable to the viewer that options will start: mode 0, and, for
    // root (who reads any file), the viewer copied where another user can run it and that
    // user named in options. Returns why that cannot be done here, "" when it is done.
    std::string make_unreadable_to_viewer(const std::string &rel, run_options &options);

    temp_dir dir;
    std::vector<std::unique_ptr<session>> sessions;
};

} // namespace screen

using screen::exited_with;
using screen::killed_by;

// Wait for a screen, block of rows or row, reporting a failure at the test's own line.
#define EXPECT_SCREEN(s, ...) SCREEN_CHECK_(ADD_FAILURE, (s).wait_for_screen(__VA_ARGS__))
#define ASSERT_SCREEN(s, ...) SCREEN_CHECK_(FAIL, (s).wait_for_screen(__VA_ARGS__))
#define EXPECT_ROWS(s, ...) SCREEN_CHECK_(ADD_FAILURE, (s).wait_for_rows(__VA_ARGS__))
#define ASSERT_ROWS(s, ...) SCREEN_CHECK_(FAIL, (s).wait_for_rows(__VA_ARGS__))
#define EXPECT_ROW(s, ...) SCREEN_CHECK_(ADD_FAILURE, (s).wait_for_row(__VA_ARGS__))
#define ASSERT_ROW(s, ...) SCREEN_CHECK_(FAIL, (s).wait_for_row(__VA_ARGS__))
#define SCREEN_CHECK_(report, check)                                                           \
    do {                                                                                       \
        if (::testing::AssertionResult screen_result_ = (check); !screen_result_)              \
            report() << screen_result_.message();                                              \
    } while (0)

// Screen tests: run a real program in a pseudo-terminal and read its screen through libvterm.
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
// Expected screens are grids written as raw strings, one text line per screen row:
//   - the newline right after R"( is dropped, and so is a last line of nothing but blanks
//     (the indentation in front of )" );
//   - every other line must end in '|'. That last '|' is not part of the row; everything
//     before it is, so '|' inside a row (a frame) and trailing blanks are plain to see;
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

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct VTerm;

// The build passes the programs under test; a harness without them cannot run anything.
#ifndef TARVELHELP_BIN
#error "TARVELHELP_BIN must name the viewer binary"
#endif

namespace screen {

using namespace std::chrono_literals;
using std::chrono::milliseconds;

// Long enough for a loaded two-core machine running sanitizer builds; a passing test never
// waits it out, because every wait ends as soon as the screen matches.
constexpr milliseconds DEFAULT_DEADLINE = 5000ms;
// A program that reacts to a key writes within a few milliseconds; this much silence means
// it has nothing more to say.
constexpr milliseconds DEFAULT_QUIET = 150ms;

// Colours as the terminal reports them: init_pair colours come back as indexed colours 0-15,
// in the terminal's order (not the PC console's). After start_color, ncurses draws pair 0
// (A_NORMAL text, blanks) as explicit WHITE on BLACK unless the program asks for the
// terminal's default colours; cells nobody drew are DEFAULT.
namespace colour {
constexpr int DEFAULT = -1; // the terminal's default colour, distinct from explicit black
constexpr int RGB = -2;     // a direct colour; never sent by curses with a 256-colour TERM
constexpr int BLACK = 0;
constexpr int RED = 1;
constexpr int GREEN = 2;
constexpr int YELLOW = 3;
constexpr int BLUE = 4;
constexpr int MAGENTA = 5;
constexpr int CYAN = 6;
constexpr int WHITE = 7;
} // namespace colour

struct pos {
    int row = 0;
    int col = 0;
    friend bool operator==(const pos &, const pos &) = default;
};
void PrintTo(const pos &p, std::ostream *os);

struct screen_cell {
    std::string text; // UTF-8; " " for an empty cell, "" for the right half of a wide character
    int fg = colour::DEFAULT;
    int bg = colour::DEFAULT;
    bool bold = false;
    bool underline = false;
    bool reverse = false;
    bool blink = false;
    int width = 1; // 2 for a wide character
};

// What a cell should look like, for cells_look: colours and attribute flags, text ignored.
struct look {
    int fg = colour::DEFAULT;
    int bg = colour::DEFAULT;
    bool bold = false;
    bool reverse = false;
    bool underline = false;
};

// Cells of the rectangle from (top, left) to (bottom, right), both corners included.
std::vector<pos> rect_cells(int top, int left, int bottom, int right);
// Cells of the rectangle's outline only: a frame.
std::vector<pos> box_cells(int top, int left, int bottom, int right);

struct exit_status {
    bool ended = false; // false: the program was still running at the deadline
    int code = -1;      // exit status when it exited
    int signal = 0;     // the signal that ended it, or 0
    friend bool operator==(const exit_status &, const exit_status &) = default;
};
exit_status exited_with(int code);
exit_status killed_by(int signal);
void PrintTo(const exit_status &s, std::ostream *os);

struct run_options {
    std::string program = TARVELHELP_BIN; // a path; TEST_HOST_BIN, "/bin/sh", ...
    std::string arg0;                     // argv[0]; empty: the program path
    int rows = 24;
    int cols = 80;
    std::string term = "xterm-256color"; // empty: TERM unset
    std::string lang = "C.UTF-8";        // LANG; empty: unset
    std::string lc_all = "C.UTF-8";      // LC_ALL; empty: unset
    // Added to (or replacing) the child's environment, which otherwise holds only PATH,
    // HOME (the test directory), TERM, LANG, LC_ALL and any sanitizer options.
    std::vector<std::pair<std::string, std::string>> env;
    std::optional<rlim_t> max_open_files; // RLIMIT_NOFILE, soft and hard
    bool ignore_sighup = false;           // SIGHUP set to SIG_IGN in the child
    std::optional<uid_t> uid;             // run as this uid (and the same gid number)
    bool alt_screen = false;              // honour the alternate screen; off, the last
                                          // picture stays visible after the program ends
};

// Rows parsed from a grid by the rules above; nullopt with the reason in *error when a line
// breaks them.
std::optional<std::vector<std::string>> parse_grid(std::string_view grid, std::string *error);
// Compare expected rows with the screen's rows first_row onwards; the failure message shows
// both with the first differing row marked.
::testing::AssertionResult compare_rows(const std::vector<std::string> &screen, int first_row,
                                        const std::vector<std::string> &expected);

// One running program in a pseudo-terminal, its screen, and its standard error.
class session {
  public:
    // Start options.program with args in directory dir. Failure to start is fatal to the test
    // run (it means the harness or the build is broken).
    session(const std::string &dir, const std::vector<std::string> &args,
            const run_options &options = {});
    ~session();
    session(const session &) = delete;
    session &operator=(const session &) = delete;

    // Keys, as bytes: send("jjl"), send("\r"), send(" "). False if the terminal is gone.
    bool send(std::string_view bytes);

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
    // True once the program has written nothing for quiet (or has closed the terminal);
    // false if it kept writing until the deadline.
    bool wait_until_quiet(milliseconds quiet = DEFAULT_QUIET,
                          milliseconds deadline = DEFAULT_DEADLINE);
    // Wait for the program to end; everything it wrote before is read. ended is false if it
    // still runs at the deadline.
    exit_status wait_exit(milliseconds deadline = DEFAULT_DEADLINE);

    // The screen as it stands (nothing is read here): rows of UTF-8 text, blanks as spaces.
    std::vector<std::string> screen_text() const;
    std::string row_text(int row) const;
    // The screen as a grid in the form the tests write, ready to paste.
    std::string grid_text() const;
    screen_cell cell(int row, int col) const;
    pos cursor() const;
    // Whether the program has left the cursor shown (curses' curs_set).
    bool cursor_visible() const { return cursor_visible_; }
    // Whether every listed cell has the look's colours and attribute flags; the failure
    // lists the cells that do not.
    ::testing::AssertionResult cells_look(const std::vector<pos> &cells, look expected) const;
    int rows() const { return rows_; }
    int cols() const { return cols_; }

    // Bytes the program wrote to the terminal: in all, and since the last mark().
    size_t bytes_out() const { return output_.size(); }
    void mark() { mark_ = output_.size(); }
    size_t bytes_since_mark() const { return output_.size() - mark_; }
    const std::string &output() const { return output_; }
    std::string output_since_mark() const { return output_.substr(mark_); }
    // What the program wrote to standard error so far.
    const std::string &stderr_text() const { return stderr_; }
    // True once the program's side of the terminal is closed (no more output can come).
    bool output_ended() const { return output_ended_; }

    // Close the terminal's master side: the program sees a hang-up. The screen keeps its
    // last picture.
    void hang_up();
    // Change the terminal size: the program gets SIGWINCH from the kernel.
    void resize(int rows, int cols);
    // The pty's modes as the program left them (after the exit, too, until hang_up).
    termios tty_modes() const;
    void send_signal(int signal);
    pid_t pid() const { return pid_; }

  private:
    bool pump(milliseconds timeout, bool watch_exit);
    void read_output(bool drain);
    void read_stderr();
    void reap(int status);
    void check_exit();
    std::string describe_state();
    ::testing::AssertionResult wait_for(int first_row, const std::vector<std::string> &expected,
                                        milliseconds deadline);

    pid_t pid_ = -1;
    int master_ = -1;
    int stderr_fd_ = -1;
    int pidfd_ = -1;
    bool output_ended_ = false;
    std::optional<exit_status> status_;
    int rows_;
    int cols_;
    VTerm *vt_ = nullptr;
    std::string output_;
    size_t mark_ = 0;
    std::string stderr_;
    bool cursor_visible_ = true;
};

// A temporary directory removed with everything in it when the object goes.
class temp_dir {
  public:
    temp_dir();
    ~temp_dir();
    temp_dir(const temp_dir &) = delete;
    temp_dir &operator=(const temp_dir &) = delete;
    const std::string &path() const { return path_; }
    // Write bytes (any bytes: NUL, CR, above 127) to a path relative to the directory,
    // creating its parent directories. For NUL inside a literal use "..."sv.
    void write_file(const std::string &rel, std::string_view bytes) const;
    void make_dir(const std::string &rel) const;
    void set_mode(const std::string &rel, mode_t mode) const;

  private:
    std::string path_;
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

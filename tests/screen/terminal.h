// A program in a pseudo-terminal, its screen read through libvterm: the core that the screen
// tests, the benchmark and the leak check's driver share. No GoogleTest here: a check answers
// with a problem in words, "" when there is none, and each user reports it its own way.
//
// A program starts in a directory of its own (temp_dir) in a pty of a fixed size; keys go to
// it as bytes; every wait has a deadline and ends as soon as what it waits for is there.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct VTerm;

namespace screen {

using namespace std::chrono_literals;
using std::chrono::milliseconds;
using steady_clock = std::chrono::steady_clock;

// Long enough for a loaded two-core machine running sanitizer builds; a passing wait never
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
    friend bool operator==(const screen_cell &, const screen_cell &) = default;
};

// What a cell should look like, for cells_problem: colours and attribute flags, text ignored.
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
std::string describe(const exit_status &s);

struct run_options {
    std::string program;                  // a path; the screen tests fill in the viewer
    std::string arg0;                     // argv[0]; empty: the program path
    int rows = 24;
    int cols = 80;
    std::string term = "xterm-256color"; // empty: TERM unset
    std::string lang = "C.UTF-8";        // LANG; empty: unset
    std::string lc_all = "C.UTF-8";      // LC_ALL; empty: unset
    // Added to (or replacing) the child's environment, which otherwise holds only PATH,
    // HOME (the program's directory), TERM, LANG, LC_ALL and any sanitizer options.
    std::vector<std::pair<std::string, std::string>> env;
    std::optional<rlim_t> max_open_files; // RLIMIT_NOFILE, soft and hard
    bool ignore_sighup = false;           // SIGHUP set to SIG_IGN in the child
    std::optional<uid_t> uid;             // run as this uid
    std::optional<gid_t> gid;             // and this gid (default: the uid's number)
    bool alt_screen = false;              // honour the alternate screen; off, the last
                                          // picture stays visible after the program ends
};

// Rows parsed from a grid, nullopt with the reason in *error when a line breaks the rules:
//   - the newline right after R"( is dropped, and so is a last line of nothing but blanks
//     (the indentation in front of )" );
//   - every other line must end in '|'. That last '|' is not part of the row; everything
//     before it is, so '|' inside a row (a frame) and trailing blanks are plain to see.
std::optional<std::vector<std::string>> parse_grid(std::string_view grid, std::string *error);
// Expected rows against the screen's rows first_row onwards: "" when they are equal, else
// both, each row as "NN |row|", the first differing row marked by '>'.
std::string compare_rows(const std::vector<std::string> &screen, int first_row,
                         const std::vector<std::string> &expected);
// Returns the number of characters (code points) in UTF-8 text: its columns, but for wide
// characters and combining marks.
size_t count_chars(std::string_view s);

// libvterm 0.1.4 mis-places the character after a repeat (REP, ESC [ n b) that ends one
// column before the right margin: it puts it at the start of the next line, as if the
// repeat had reached the margin. ncurses sends REP for runs of one character outside a
// UTF-8 locale (a frame's dashes), so such a screen would show a frame that is not there.
// This writes each repeat out as the characters it stands for; everything else passes
// unchanged, and a sequence cut between two reads is held until its end arrives.
class repeat_expander {
  public:
    std::string expand(std::string_view bytes);

  private:
    std::string last_char_; // the last graphic character, as its UTF-8 bytes
    std::string partial_;   // a UTF-8 character begun but not ended
    std::string held_;      // an escape sequence begun but not ended
};

// A terminal screen that bytes are written to: libvterm, with repeats expanded first.
class screen_model {
  public:
    // Replies to the program's queries (cursor position, device attributes) go to *reply_fd
    // when it is given and not negative, as a real terminal answers on the input side.
    screen_model(int rows, int cols, const int *reply_fd = nullptr, bool alt_screen = false);
    ~screen_model();
    screen_model(const screen_model &) = delete;
    screen_model &operator=(const screen_model &) = delete;

    void feed(std::string_view bytes);
    void resize(int rows, int cols);
    int rows() const { return rows_; }
    int cols() const { return cols_; }

    screen_cell cell(int row, int col) const;
    // A row of UTF-8 text, blanks as spaces, the right half of a wide character left out.
    std::string row_text(int row) const;
    std::vector<std::string> screen_text() const;
    std::vector<screen_cell> cells() const; // every cell, row by row
    pos cursor() const;
    // Whether the program has left the cursor shown (curses' curs_set).
    bool cursor_visible() const { return cursor_visible_; }
    // "" when every listed cell has the look's colours and attribute flags; else the cells
    // that do not.
    std::string cells_problem(const std::vector<pos> &cells, look expected) const;

  private:
    int rows_;
    int cols_;
    VTerm *vt_ = nullptr;
    repeat_expander repeats_;
    bool cursor_visible_ = true;
};

// One running program in a pseudo-terminal, its screen, and its standard error.
class terminal {
  public:
    // Start options.program with args in directory dir. Failure to start throws (it means
    // the harness or the build is broken); failure to exec shows as exit status 127.
    terminal(const std::string &dir, const std::vector<std::string> &args,
             const run_options &options);
    ~terminal();
    terminal(const terminal &) = delete;
    terminal &operator=(const terminal &) = delete;

    // Keys, as bytes: send("jjl"), send("\r"), send(" "). False if the terminal is gone.
    bool send(std::string_view bytes);

    // Wait until done() holds (it looks at the screen), the program has closed the terminal,
    // or the deadline passes; returns done() then.
    bool wait_until(const std::function<bool()> &done, milliseconds deadline = DEFAULT_DEADLINE);
    // Wait until the screen's rows from first_row on equal expected: "" when they do, else
    // the difference and the program's state.
    std::string wait_for_rows(int first_row, const std::vector<std::string> &expected,
                              milliseconds deadline = DEFAULT_DEADLINE);
    // Wait until text stands anywhere on the screen (within one row): "" when it does.
    std::string wait_for_text(std::string_view text, milliseconds deadline = DEFAULT_DEADLINE);
    // True once the program has written nothing for quiet (or has closed the terminal);
    // false if it kept writing until the deadline.
    bool wait_until_quiet(milliseconds quiet = DEFAULT_QUIET,
                          milliseconds deadline = DEFAULT_DEADLINE);
    // Wait for the program to end; everything it wrote before is read. ended is false if it
    // still runs at the deadline.
    exit_status wait_exit(milliseconds deadline = DEFAULT_DEADLINE);

    // The screen as it stands (nothing is read here).
    const screen_model &screen() const { return screen_; }
    std::vector<std::string> screen_text() const { return screen_.screen_text(); }
    std::string row_text(int row) const { return screen_.row_text(row); }
    // The screen as a grid in the form the tests write, ready to paste.
    std::string grid_text() const;
    screen_cell cell(int row, int col) const { return screen_.cell(row, col); }
    pos cursor() const { return screen_.cursor(); }
    bool cursor_visible() const { return screen_.cursor_visible(); }
    int rows() const { return screen_.rows(); }
    int cols() const { return screen_.cols(); }

    // Bytes the program wrote to the terminal: in all, and since the last mark().
    size_t bytes_out() const { return output_.size(); }
    void mark() { mark_ = output_.size(); }
    size_t bytes_since_mark() const { return output_.size() - mark_; }
    const std::string &output() const { return output_; }
    std::string output_since_mark() const { return output_.substr(mark_); }
    // When each read of the program's output arrived, and where in output() it ended.
    struct arrival {
        steady_clock::time_point when;
        size_t end;
    };
    const std::vector<arrival> &arrivals() const { return arrivals_; }
    // The moment just before the program was started.
    steady_clock::time_point started() const { return started_; }
    // What the program wrote to standard error so far.
    const std::string &stderr_text() const { return stderr_; }
    // True once the program's side of the terminal is closed (no more output can come).
    bool output_ended() const { return output_ended_; }
    // The program's state and standard error, for a failure message.
    std::string describe_state();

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

    pid_t pid_ = -1;
    int master_ = -1;
    int stderr_fd_ = -1;
    int pidfd_ = -1;
    bool output_ended_ = false;
    std::optional<exit_status> status_;
    steady_clock::time_point started_;
    std::string output_;
    std::vector<arrival> arrivals_;
    size_t mark_ = 0;
    std::string stderr_;
    screen_model screen_;
};

// A temporary directory removed with everything in it when the object goes. What is written
// into it can be read by every user (files 0644, directories 0755, whatever the umask), so a
// program run as another user reaches its pages.
class temp_dir {
  public:
    explicit temp_dir(std::string_view prefix = "tarvelhelp-screen");
    ~temp_dir();
    temp_dir(const temp_dir &) = delete;
    temp_dir &operator=(const temp_dir &) = delete;
    const std::string &path() const { return path_; }
    // Write bytes (any bytes: NUL, CR, above 127) to a path relative to the directory,
    // creating its parent directories. For NUL inside a literal use "..."sv.
    void write_file(const std::string &rel, std::string_view bytes) const;
    // Copy a file in from anywhere, with the given mode; returns its full path.
    std::string copy_in(const std::string &from, const std::string &rel, mode_t mode) const;
    void make_dir(const std::string &rel) const;
    void set_mode(const std::string &rel, mode_t mode) const;

  private:
    void make_parents(const std::string &rel) const;
    std::string path_;
};

// "" when every directory from the root down to path lets other users pass (o+x), so a
// program run as another user can reach it; else the first one that does not.
std::string unreachable_by_others(const std::string &path);

// The value of the hexadecimal digit C, or -1: keys and expected texts are written with \xHH.
int hex_digit(char c);

} // namespace screen

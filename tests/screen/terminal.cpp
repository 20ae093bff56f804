// The pty, the libvterm screen and the deadline-bound waits behind terminal.h.
#include "terminal.h"

#include <vterm.h>

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utmp.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

namespace screen {
namespace {

namespace fs = std::filesystem;

// describe_state shows only this many bytes of the program's standard error and reports the rest
// as a count of bytes left out.
constexpr size_t MAX_STDERR_SHOWN = 4000; // the head of a sanitizer report is what helps
// cells_problem lists at most this many wrong cells and adds a count for the rest.
constexpr size_t MAX_CELLS_SHOWN = 20;    // a wrong frame would list 196 cells otherwise
// pump caps its poll at this when it must watch for the exit without a pidfd, so waitpid is tried
// again at least this often.
constexpr milliseconds EXIT_TICK = 10ms;  // without a pidfd, how often to look for the exit
// Given to the program as PATH only when the harness's own environment has no PATH.
constexpr const char *DEFAULT_PATH = "/usr/local/bin:/usr/bin:/bin";
// Passed through so that a sanitizer build of the program keeps the options of the run.
constexpr const char *PASSED_ENV[] = {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"};
// More than any screen holds: a repeat count beyond it is a broken program, not a picture.
constexpr long MAX_REPEAT = 10000;
// ESC begins every sequence that repeat_expander holds back; BEL is one of the two ends of a
// string sequence.
constexpr char ESC = '\x1b';
constexpr char BEL = '\x07';

// Reads errno when called, so the reported error is the last one a system call set before this
// call.
[[noreturn]] void fail_system(const std::string &what)
{
    throw std::system_error(errno, std::generic_category(), what);
}

// Encodes a code point by its range: below 0x80 one byte, below 0x800 two, below 0x10000 three,
// else four. For U+00E9, 0xE9 >> 6 is 3, giving 0xC3, and 0xE9 & 0x3F is 0x29, giving 0xA9.
void append_utf8(std::string &out, uint32_t c)
{
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

// Returns the number of bytes of the UTF-8 character that lead begins, or 0 for a byte that
// begins none.
size_t utf8_length(unsigned char lead)
{
    // Continuation bytes (0x80 to 0xBF) and bytes from 0xF8 up give 0; 0xE2, for example, gives 3.
    return lead >= 0xF0 && lead < 0xF8 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
}

// Returns the character index at which a and b first differ.
size_t first_difference(std::string_view a, std::string_view b)
{
    // Counts the bytes of the common prefix that are not UTF-8 continuation bytes (10xxxxxx). For
    // "héx" against "héy" the prefix h, 0xC3, 0xA9 counts h and 0xC3, giving column 2.
    size_t chars = 0;
    for (size_t i = 0; i < a.size() && i < b.size() && a[i] == b[i]; ++i)
        if ((a[i] & 0xC0) != 0x80)
            ++chars;
    return chars;
}

// Maps a cell colour to one int for comparison: the default colour to colour::DEFAULT, a palette
// colour to its index, and any direct RGB colour to colour::RGB.
int colour_number(const VTermColor &c, bool foreground)
{
    if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&c) : VTERM_COLOR_IS_DEFAULT_BG(&c))
        return colour::DEFAULT;
    if (VTERM_COLOR_IS_INDEXED(&c))
        return c.indexed.idx;
    return colour::RGB;
}

// Rounds up, so a wait of 0.2 ms still polls for 1 ms rather than 0, and clamps to 0 through
// 1,000,000 ms so the value fits poll's int.
int poll_ms(steady_clock::duration d)
{
    auto ms = std::chrono::ceil<milliseconds>(d).count();
    return int(std::clamp<long long>(ms, 0, 1000 * 1000));
}

// Adds the status flags to those already set rather than replacing them; FD_CLOEXEC becomes the
// only descriptor flag.
void set_flags(int fd, int status_flags)
{
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | status_flags);
    fcntl(fd, F_SETFD, FD_CLOEXEC);
}

// Prints each row between '|' marks after its number, padded to width two below 10, with '>' in
// front of marked_row; row 3 marked prints ">  3 |text|".
void show_rows(std::ostream &out, const std::vector<std::string> &rows, int first_row,
               int marked_row)
{
    for (size_t i = 0; i < rows.size(); ++i) {
        int row = first_row + int(i);
        out << (row == marked_row ? '>' : ' ') << (row < 10 ? "  " : " ") << row << " |"
            << rows[i] << "|\n";
    }
}

// Give back the permissions a test took away, so the directory can be removed.
void open_up(const fs::path &dir)
{
    // The chmod comes first so that the directory can be listed; errors go into ec, so an
    // unreadable directory is skipped rather than thrown on, and symlinks are not followed out of
    // the tree.
    chmod(dir.c_str(), 0700);
    std::error_code ec;
    for (const auto &entry : fs::directory_iterator(dir, ec))
        if (entry.is_directory(ec) && !entry.is_symlink(ec))
            open_up(entry.path());
}

// libvterm's output callback, for replies such as reports the program asks for. user points at the
// terminal's master_ itself, so the descriptor is read at each call and setting master_ to -1
// silences replies. Partial writes are continued until the whole reply is sent.
void forward_reply(const char *bytes, size_t len, void *user)
{
    const int *fd = static_cast<const int *>(user);
    while (fd && *fd >= 0 && len > 0) {
        ssize_t n = write(*fd, bytes, len);
        if (n <= 0)
            return; // the program has gone; nobody is asking any more
        bytes += n;
        len -= size_t(n);
    }
}

// The terminal's properties that a test asks about; libvterm keeps them but does not tell.
int note_property(VTermProp prop, VTermValue *value, void *user)
{
    // user is the screen_model's cursor_visible_ flag, as registered in its constructor.
    if (prop == VTERM_PROP_CURSORVISIBLE)
        *static_cast<bool *>(user) = value->boolean != 0;
    return 1; // the terminal takes every property as it would without this callback
}

// The final byte of a CSI sequence; bytes from 0x20 to 0x3F before it are parameters or
// intermediates and keep the sequence open.
bool is_csi_final(unsigned char b)
{
    return b >= 0x40 && b <= 0x7E;
}

// Returns the repeat count of a CSI sequence (ESC [ params b) that is a plain REP, or -1.
long repeat_count(std::string_view csi)
{
    // The parameters lie between "ESC [" and the final byte. "ESC [ 12 b" gives 12; "ESC [ b"
    // gives 0 digits and so a count of 1; any ';' or other non-digit gives -1. The count is capped
    // at MAX_REPEAT at each digit, so a long digit string cannot overflow.
    std::string_view params = csi.substr(2, csi.size() - 3);
    if (csi.back() != 'b' || !std::all_of(params.begin(), params.end(), [](char c) {
            return c >= '0' && c <= '9';
        }))
        return -1;
    long n = 0;
    for (char c : params)
        n = std::min(MAX_REPEAT, n * 10 + (c - '0'));
    return std::max(1L, n);
}

} // namespace

// The hook GoogleTest looks up to print a pos in a failed assertion, as (row, col).
void PrintTo(const pos &p, std::ostream *os)
{
    *os << "(" << p.row << ", " << p.col << ")";
}

// Every cell of the rectangle, bounds included, row by row; (0, 0, 1, 2) gives 6 cells, and top >
// bottom or left > right gives none.
std::vector<pos> rect_cells(int top, int left, int bottom, int right)
{
    std::vector<pos> cells;
    for (int r = top; r <= bottom; ++r)
        for (int c = left; c <= right; ++c)
            cells.push_back({r, c});
    return cells;
}

// Only the border cells of the rectangle: 0 to 2 by 0 to 2 gives 8 cells, leaving out (1, 1); a
// rectangle one row or one column wide gives all its cells.
std::vector<pos> box_cells(int top, int left, int bottom, int right)
{
    std::vector<pos> cells;
    for (int r = top; r <= bottom; ++r)
        for (int c = left; c <= right; ++c)
            if (r == top || r == bottom || c == left || c == right)
                cells.push_back({r, c});
    return cells;
}

// A normal exit: ended, with its status and no signal.
exit_status exited_with(int code)
{
    return {true, code, 0};
}

// The code is -1 for a death by signal, so it can never equal a real exit status from 0 to 255.
exit_status killed_by(int signal)
{
    return {true, -1, signal};
}

// The signal is checked before the code, matching killed_by, which sets both.
std::string describe(const exit_status &s)
{
    if (!s.ended)
        return "still running";
    if (s.signal)
        return "killed by signal " + std::to_string(s.signal) + " (" + strsignal(s.signal) + ")";
    return "exited with status " + std::to_string(s.code);
}

void PrintTo(const exit_status &s, std::ostream *os)
{
    *os << describe(s);
}

// Counts every byte that is not a UTF-8 continuation byte, so "é" (two bytes) counts as 1.
size_t count_chars(std::string_view s)
{
    return size_t(std::count_if(s.begin(), s.end(), [](char b) { return (b & 0xC0) != 0x80; }));
}

// Reads an expected grid in which each row ends in '|', which makes trailing spaces visible. A
// leading newline is dropped so a raw literal can begin on its own line, and a last line of only
// spaces (the indent before the closing quote) is dropped. "\nab |\n  " gives the single row "ab
// ". On failure error, which must not be null, gets the reason.
std::optional<std::vector<std::string>> parse_grid(std::string_view grid, std::string *error)
{
    if (!grid.empty() && grid.front() == '\n')
        grid.remove_prefix(1);
    std::vector<std::string_view> lines;
    for (size_t start = 0;;) {
        size_t end = grid.find('\n', start);
        lines.push_back(grid.substr(start, end == grid.npos ? grid.npos : end - start));
        if (end == grid.npos)
            break;
        start = end + 1;
    }
    // lines holds at least one entry here, since the loop pushes before it can break.
    if (lines.back().find_first_not_of(' ') == std::string_view::npos)
        lines.pop_back();
    if (lines.empty()) {
        *error = "the grid has no rows";
        return std::nullopt;
    }
    std::vector<std::string> rows;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].empty() || lines[i].back() != '|') {
            *error = "line " + std::to_string(i + 1) + " of the grid does not end in '|':\n  " +
                     std::string(lines[i]);
            return std::nullopt;
        }
        rows.emplace_back(lines[i].substr(0, lines[i].size() - 1));
    }
    return rows;
}

std::string compare_rows(const std::vector<std::string> &screen, int first_row,
                         const std::vector<std::string> &expected)
{
    // The expected rows must lie wholly on the screen; first_row is checked for being negative
    // before the sum is taken.
    if (first_row < 0 || first_row + expected.size() > screen.size())
        return "rows " + std::to_string(first_row) + " to " +
               std::to_string(first_row + int(expected.size()) - 1) +
               " do not fit a screen of " + std::to_string(screen.size()) + " rows";
    // actual has the same length as expected, which the three-argument mismatch needs.
    std::vector<std::string> actual(screen.begin() + first_row,
                                    screen.begin() + first_row + int(expected.size()));
    auto differs = std::mismatch(expected.begin(), expected.end(), actual.begin());
    if (differs.first == expected.end())
        return "";
    // The row is reported in screen rows, not in rows of the grid.
    int row = first_row + int(differs.first - expected.begin());
    std::ostringstream out;
    out << "the screen differs from the expected grid at row " << row << ", column "
        << first_difference(*differs.first, *differs.second) << "\nexpected:\n";
    show_rows(out, expected, first_row, row);
    out << "actual:\n";
    show_rows(out, actual, first_row, row);
    return out.str();
}

// ---------------------------------------------------------------------------------------------
// Repeats written out

std::string repeat_expander::expand(std::string_view bytes)
{
    // Turns each plain REP sequence (ESC [ n b) into n copies of the last printed character, so
    // the screen model receives only plain characters for it; every other byte passes through.
    // held_ keeps an unfinished escape sequence and partial_ an unfinished UTF-8 character across
    // calls, so a sequence split between two reads is still found. last_char_ is the last complete
    // printable character.
    std::string out;
    for (char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        if (!held_.empty()) {
            held_ += ch;
            // A second byte of ], P, X, ^ or _ opens an OSC, DCS, SOS, PM or APC string, which
            // runs until its terminator rather than to a final byte.
            const bool string_sequence = held_.size() > 2 && std::string_view("]PX^_").find(
                                                                 held_[1]) != std::string_view::npos;
            // The byte after ESC chooses the kind of sequence, so it is only recorded.
            if (held_.size() == 2 && std::string_view("[]PX^_").find(ch) != std::string_view::npos)
                continue; // a control sequence or a string begins
            if (string_sequence) {
                // A string (a window title, say) ends at BEL or at ESC backslash; nothing in
                // it is a character on the screen.
                if (ch == BEL || (ch == '\\' && held_[held_.size() - 2] == ESC)) {
                    out += held_;
                    held_.clear();
                }
                continue;
            }
            if (held_[1] == '[') {
                if (!is_csi_final(b))
                    continue;
                // "x" then "ESC [ 3 b" gives "xxxx". Before any character has been printed,
                // last_char_ is empty and the repeat writes nothing.
                if (long n = repeat_count(held_); n >= 0) {
                    for (long i = 0; i < n; ++i)
                        out += last_char_;
                } else {
                    out += held_;
                }
                held_.clear();
                continue;
            }
            // ESC, its intermediates (0x20-0x2F), then one final character.
            if (b >= 0x20 && b <= 0x2F)
                continue;
            out += held_;
            held_.clear();
            continue;
        }
        // An escape sequence breaks any UTF-8 character in progress.
        if (ch == ESC) {
            partial_.clear();
            held_ = ch;
            continue;
        }
        out += ch;
        // Control bytes clear an unfinished character but keep last_char_, so a newline between a
        // character and a REP does not change what is repeated.
        if (b < 0x20 || b == 0x7F) {
            partial_.clear();
        } else if (b < 0x80) {
            partial_.clear();
            last_char_ = ch;
        } else if (utf8_length(b) > 0) {
            // A lead byte starts a new character, replacing any unfinished one.
            partial_ = ch;
        } else if (!partial_.empty()) {
            partial_ += ch;
            // The character is complete when its byte count matches its lead: 0xC3 says 2, so
            // after 0xA9 partial_ "é" becomes last_char_.
            if (partial_.size() == utf8_length(static_cast<unsigned char>(partial_[0]))) {
                last_char_ = partial_;
                partial_.clear();
            }
        }
    }
    return out;
}

// ---------------------------------------------------------------------------------------------
// The screen

screen_model::screen_model(int rows, int cols, const int *reply_fd, bool alt_screen)
    : rows_(rows), cols_(cols), vt_(vterm_new(rows, cols))
{
    // vterm_new returns null on failure.
    if (!vt_)
        throw std::runtime_error("vterm_new failed");
    // Output bytes are read as UTF-8 rather than as single-byte characters.
    vterm_set_utf8(vt_, 1);
    VTermScreen *vs = vterm_obtain_screen(vt_);
    if (alt_screen)
        vterm_screen_enable_altscreen(vs, 1);
    // One callback table serves every screen_model; value-initialisation leaves each callback
    // other than settermprop null, and the per-instance state travels in the user pointer.
    static const VTermScreenCallbacks callbacks = [] {
        VTermScreenCallbacks c{}; // the members differ between libvterm versions
        c.settermprop = note_property;
        return c;
    }();
    // The callbacks are set before the reset, so any property the reset sets also goes through
    // note_property.
    vterm_screen_set_callbacks(vs, &callbacks, &cursor_visible_);
    vterm_screen_reset(vs, 1);
    // The pointer, not the descriptor, is kept, so forward_reply sees later changes to it; the
    // const_cast only fits libvterm's void pointer, and forward_reply only reads through it.
    vterm_output_set_callback(vt_, forward_reply, const_cast<int *>(reply_fd));
}

screen_model::~screen_model()
{
    vterm_free(vt_);
}

// The repeat expansion runs before libvterm sees the bytes, using the state carried between feeds.
void screen_model::feed(std::string_view bytes)
{
    std::string expanded = repeats_.expand(bytes);
    vterm_input_write(vt_, expanded.data(), expanded.size());
}

// rows_ and cols_ bound the loops of screen_text, row_text and cells, so they follow the new size.
void screen_model::resize(int rows, int cols)
{
    rows_ = rows;
    cols_ = cols;
    vterm_set_size(vt_, rows, cols);
}

// A position off the screen gives a default screen_cell. An empty cell reads as " ", the right
// half of a wide character as "", and a character with combining marks as all its code points in
// order.
screen_cell screen_model::cell(int row, int col) const
{
    VTermScreenCell c;
    if (!vterm_screen_get_cell(vterm_obtain_screen(vt_), VTermPos{row, col}, &c))
        return {};
    screen_cell out;
    if (c.chars[0] == 0)
        out.text = " ";
    else if (c.chars[0] != uint32_t(-1))
        for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && c.chars[i]; ++i)
            append_utf8(out.text, c.chars[i]);
    out.fg = colour_number(c.fg, true);
    out.bg = colour_number(c.bg, false);
    out.bold = c.attrs.bold;
    out.underline = c.attrs.underline != 0;
    out.reverse = c.attrs.reverse;
    out.blink = c.attrs.blink;
    out.width = c.width;
    return out;
}

// Right halves of wide characters are skipped, so a wide character appears once and the row may
// hold fewer characters than cols_.
std::string screen_model::row_text(int row) const
{
    std::string text;
    VTermScreen *vs = vterm_obtain_screen(vt_);
    for (int c = 0; c < cols_; ++c) {
        VTermScreenCell cell;
        if (!vterm_screen_get_cell(vs, VTermPos{row, c}, &cell))
            continue;
        if (cell.chars[0] == uint32_t(-1)) // the right half of a wide character
            continue;
        // For an empty cell the space is the whole output, as the loop below stops at the first
        // zero.
        if (cell.chars[0] == 0)
            text += ' ';
        for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i]; ++i)
            append_utf8(text, cell.chars[i]);
    }
    return text;
}

std::vector<std::string> screen_model::screen_text() const
{
    std::vector<std::string> rows;
    for (int r = 0; r < rows_; ++r)
        rows.push_back(row_text(r));
    return rows;
}

// Row by row, so the cell at (r, c) is at index r * cols + c.
std::vector<screen_cell> screen_model::cells() const
{
    std::vector<screen_cell> all;
    all.reserve(size_t(rows_) * size_t(cols_));
    for (int r = 0; r < rows_; ++r)
        for (int c = 0; c < cols_; ++c)
            all.push_back(cell(r, c));
    return all;
}

// The cursor position held by libvterm's state, counted from 0.
pos screen_model::cursor() const
{
    VTermPos p;
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &p);
    return {p.row, p.col};
}

// Compares only fg, bg, bold, reverse and underline; text, blink and width are not checked.
// Returns "" when every listed cell matches, otherwise a count of wrong cells with their details.
std::string screen_model::cells_problem(const std::vector<pos> &cells, look expected) const
{
    std::ostringstream wrong;
    size_t count = 0;
    for (pos p : cells) {
        screen_cell c = cell(p.row, p.col);
        if (c.fg == expected.fg && c.bg == expected.bg && c.bold == expected.bold &&
            c.reverse == expected.reverse && c.underline == expected.underline)
            continue;
        if (++count <= MAX_CELLS_SHOWN)
            wrong << "  (" << p.row << ", " << p.col << ") '" << c.text << "' fg " << c.fg
                  << " bg " << c.bg << (c.bold ? " bold" : "") << (c.reverse ? " reverse" : "")
                  << (c.underline ? " underline" : "") << "\n";
    }
    if (count == 0)
        return "";
    std::ostringstream out;
    out << count << " of " << cells.size() << " cells are not fg " << expected.fg << " bg "
        << expected.bg << (expected.bold ? " bold" : "") << (expected.reverse ? " reverse" : "")
        << (expected.underline ? " underline" : "") << " (" << colour::DEFAULT
        << " is the default colour):\n"
        << wrong.str();
    if (count > MAX_CELLS_SHOWN)
        out << "  [... " << count - MAX_CELLS_SHOWN << " more]\n";
    return out.str();
}

// ---------------------------------------------------------------------------------------------
// The program in its terminal

terminal::terminal(const std::string &dir, const std::vector<std::string> &args,
                   const run_options &options)
    : screen_(options.rows, options.cols, &master_, options.alt_screen)
{
    if (options.program.empty())
        throw std::invalid_argument("terminal: no program to run");
    // Everything the child needs is made before the fork; after it the child only makes
    // system calls, then execs.
    std::vector<std::string> arg_strings{options.arg0.empty() ? options.program : options.arg0};
    arg_strings.insert(arg_strings.end(), args.begin(), args.end());
    std::vector<char *> argv;
    for (auto &a : arg_strings)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    // A small, known environment: the caller's LINES, COLUMNS or TERMINFO must not change
    // what curses does.
    std::vector<std::pair<std::string, std::string>> vars;
    const char *path = getenv("PATH");
    vars.emplace_back("PATH", path ? path : DEFAULT_PATH);
    vars.emplace_back("HOME", dir);
    if (!options.term.empty())
        vars.emplace_back("TERM", options.term);
    if (!options.lang.empty())
        vars.emplace_back("LANG", options.lang);
    if (!options.lc_all.empty())
        vars.emplace_back("LC_ALL", options.lc_all);
    for (const char *name : PASSED_ENV)
        if (const char *value = getenv(name))
            vars.emplace_back(name, value);
    for (const auto &[name, value] : options.env) {
        std::erase_if(vars, [&](const auto &v) { return v.first == name; });
        vars.emplace_back(name, value);
    }
    std::vector<std::string> env_strings;
    for (const auto &[name, value] : vars)
        env_strings.push_back(name + "=" + value);
    std::vector<char *> envp;
    for (auto &e : env_strings)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    // The group is the explicit gid, else the number of the uid; it is used only when a uid is
    // set.
    const gid_t gid = options.gid ? *options.gid : gid_t(options.uid.value_or(0));

    // The child's standard error; both ends close on exec, and the dup2 in the child makes a copy
    // on 2 that stays open.
    int err[2];
    if (pipe2(err, O_CLOEXEC) != 0)
        fail_system("pipe2");
    // openpty applies the size at once, so the program reads the right size from its first query.
    winsize size{};
    size.ws_row = (unsigned short)options.rows;
    size.ws_col = (unsigned short)options.cols;
    int slave = -1;
    if (openpty(&master_, &slave, nullptr, nullptr, &size) != 0) {
        close(err[0]);
        close(err[1]);
        fail_system("openpty");
    }
    // The clock starts at the fork: making the terminal is the driver's business.
    started_ = steady_clock::now();
    pid_ = fork();
    if (pid_ < 0) {
        // On failure all four descriptors are closed and master_ is set to -1, so nothing later
        // uses the closed descriptor.
        for (int fd : {err[0], err[1], slave, master_})
            close(fd);
        master_ = -1;
        fail_system("fork");
    }
    if (pid_ == 0) {
        // The child: stdin and stdout are the pty (our controlling terminal), stderr the pipe.
        close(master_);
        // login_tty starts a new session with the slave as its controlling terminal and makes the
        // slave descriptors 0, 1 and 2; this is why the destructor can kill the whole process
        // group.
        if (login_tty(slave) != 0)
            _exit(127);
        // Standard error is moved from the tty to the pipe after login_tty put the tty there.
        dup2(err[1], 2);
        // Every descriptor from 3 up is closed, including the pipe's original end, so the program
        // holds only 0, 1 and 2.
        close_range(3, ~0U, 0);
        sigset_t none;
        sigemptyset(&none);
        // The signal mask and ignored signals survive fork and exec, so the harness's own settings
        // are undone here.
        sigprocmask(SIG_SETMASK, &none, nullptr);
        signal(SIGPIPE, SIG_DFL);
        signal(SIGHUP, options.ignore_sighup ? SIG_IGN : SIG_DFL);
        // failed names the first step that failed; each later step runs only if none has.
        const char *failed = nullptr;
        if (options.max_open_files) {
            rlimit limit{*options.max_open_files, *options.max_open_files};
            if (setrlimit(RLIMIT_NOFILE, &limit) != 0)
                failed = "harness: setrlimit failed\n";
        }
        if (!failed && chdir(dir.c_str()) != 0)
            failed = "harness: chdir failed\n";
        // Supplementary groups and the group must be dropped before setuid, as the process can no
        // longer change them afterwards.
        if (!failed && options.uid &&
            (setgroups(0, nullptr) != 0 || setgid(gid) != 0 || setuid(*options.uid) != 0))
            failed = "harness: cannot change user\n";
        if (!failed) {
            execve(options.program.c_str(), argv.data(), envp.data());
            failed = "harness: exec failed\n";
        }
        // The message goes into the stderr pipe, where describe_state shows it, and 127 is the
        // exit status.
        if (write(2, failed, strlen(failed)) < 0) {
            // Nothing left to tell it to.
        }
        _exit(127);
    }
    // The parent drops its copies of the child's ends, so end of file and EIO arrive once the
    // program's side is closed.
    close(err[1]);
    close(slave);
    stderr_fd_ = err[0];
    // Both are non-blocking, so the read loops stop at EAGAIN instead of waiting.
    set_flags(master_, O_NONBLOCK);
    set_flags(stderr_fd_, O_NONBLOCK);
    // glibc 2.36's <sys/pidfd.h> lacks C++ linkage, so the call goes straight to the kernel.
    // -1 on an old kernel: then the exit is looked for by ticks.
    pidfd_ = int(syscall(SYS_pidfd_open, pid_, 0));
    // A pidfd turns readable when the program exits, which pump can poll alongside the output.
    if (pidfd_ >= 0)
        fcntl(pidfd_, F_SETFD, FD_CLOEXEC);
}

terminal::~terminal()
{
    // Runs only for a program not yet reaped. kill with -pid_ reaches its process group, whose id
    // is pid_ after login_tty, and waitpid then reaps it, retrying when interrupted.
    if (!status_ && pid_ > 0) {
        // The child leads its own session and process group: end it and whatever it started.
        kill(-pid_, SIGKILL);
        kill(pid_, SIGKILL);
        int status;
        while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
    }
    for (int fd : {master_, stderr_fd_, pidfd_})
        if (fd >= 0)
            close(fd);
    master_ = -1; // the screen's replies have nowhere to go now
}

// Read what the program wrote: one buffer's worth, or with drain everything up to the point
// where nothing more is waiting. One buffer at a time keeps a program that never stops
// writing from holding a wait past its deadline.
void terminal::read_output(bool drain)
{
    // Each read is also stamped in arrivals_ with the time and the total output length, so the
    // timing of output can be checked.
    char buf[65536];
    for (;;) {
        ssize_t n = read(master_, buf, sizeof buf);
        if (n > 0) {
            output_.append(buf, size_t(n));
            arrivals_.push_back({steady_clock::now(), output_.size()});
            // output_ keeps the raw bytes; only the screen sees repeats expanded.
            screen_.feed(std::string_view(buf, size_t(n)));
            if (!drain)
                return;
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            // EAGAIN: all read for now. EIO: every holder of the program's side has closed it,
            // and the kernel has handed over all it had.
            if (n == 0 || errno != EAGAIN)
                output_ended_ = true;
            return;
        }
    }
}

// Reads everything waiting; at end of file or on an error other than EAGAIN the pipe is closed and
// set to -1, so pump stops polling it.
void terminal::read_stderr()
{
    char buf[4096];
    for (;;) {
        ssize_t n = read(stderr_fd_, buf, sizeof buf);
        if (n > 0) {
            stderr_.append(buf, size_t(n));
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            if (n == 0 || errno != EAGAIN) {
                close(stderr_fd_);
                stderr_fd_ = -1;
            }
            return;
        }
    }
}

// status_ is set only for an exit or a death by signal; any other status leaves the program
// unreaped in status_. The pidfd has served its purpose once status_ is set.
void terminal::reap(int status)
{
    if (WIFEXITED(status))
        status_ = exited_with(WEXITSTATUS(status));
    else if (WIFSIGNALED(status))
        status_ = killed_by(WTERMSIG(status));
    if (status_ && pidfd_ >= 0) {
        close(pidfd_);
        pidfd_ = -1;
    }
}

// WNOHANG keeps the call from blocking, and status_ keeps a reaped pid from being waited on again.
void terminal::check_exit()
{
    int status;
    if (!status_ && waitpid(pid_, &status, WNOHANG) == pid_)
        reap(status);
}

// Returns true if the program wrote to the terminal within timeout. Waits on the terminal,
// the stderr pipe and, when watch_exit, the program's end.
bool terminal::pump(milliseconds timeout, bool watch_exit)
{
    // The set of descriptors varies, so each one's index is kept to read its revents after the
    // poll.
    pollfd fds[3];
    nfds_t n = 0;
    int term_at = -1, err_at = -1;
    if (master_ >= 0 && !output_ended_) {
        fds[n] = {master_, POLLIN, 0};
        term_at = int(n++);
    }
    if (stderr_fd_ >= 0) {
        fds[n] = {stderr_fd_, POLLIN, 0};
        err_at = int(n++);
    }
    watch_exit = watch_exit && !status_;
    if (watch_exit && pidfd_ >= 0)
        fds[n++] = {pidfd_, POLLIN, 0};
    // Without a pidfd only waitpid tells of the exit, so a 500 ms wait becomes 10 ms and the
    // caller loops.
    if (watch_exit && pidfd_ < 0)
        timeout = std::min(timeout, EXIT_TICK);
    // With no descriptors but an exit to watch, poll just sleeps for the timeout before
    // check_exit.
    if (n == 0 && !watch_exit)
        return false; // nothing can arrive
    size_t before = output_.size();
    // Only one buffer is read per call. Standard error does not count toward the result.
    if (poll(fds, n, poll_ms(timeout)) > 0) {
        if (term_at >= 0 && fds[term_at].revents)
            read_output(false);
        if (err_at >= 0 && fds[err_at].revents)
            read_stderr();
    }
    if (watch_exit)
        check_exit();
    return output_.size() > before;
}

std::string terminal::describe_state()
{
    check_exit();
    std::ostringstream out;
    out << "program: " << (status_ ? describe(*status_) : "running") << "; terminal: "
        << (master_ < 0 ? "hung up" : output_ended_ ? "closed by the program" : "open") << "\n";
    if (!stderr_.empty()) {
        out << "standard error:\n" << stderr_.substr(0, MAX_STDERR_SHOWN);
        if (stderr_.size() > MAX_STDERR_SHOWN)
            out << "\n[... " << stderr_.size() - MAX_STDERR_SHOWN << " more bytes]";
        out << "\n";
    }
    return out.str();
}

// done is checked before any waiting, so a condition that already holds returns true even with a
// zero deadline. The wait stops early once the terminal is closed or hung up, as no more output
// can arrive.
bool terminal::wait_until(const std::function<bool()> &done, milliseconds deadline)
{
    auto end = steady_clock::now() + deadline;
    for (;;) {
        if (done())
            return true;
        auto left = end - steady_clock::now();
        if (output_ended_ || master_ < 0 || left <= left.zero())
            return false;
        // The exit is not watched here; a program that ends wakes this wait by closing its side of
        // the terminal.
        pump(std::chrono::ceil<milliseconds>(left), false);
    }
}

// problem holds the result of the last comparison, so on a timeout it describes the final screen.
std::string terminal::wait_for_rows(int first_row, const std::vector<std::string> &expected,
                                    milliseconds deadline)
{
    std::string problem;
    wait_until(
        [&] {
            problem = compare_rows(screen_text(), first_row, expected);
            return problem.empty();
        },
        deadline);
    return problem.empty() ? problem : problem + describe_state();
}

std::string terminal::wait_for_text(std::string_view text, milliseconds deadline)
{
    // The text must lie within one row; text that wraps onto the next row is not found.
    auto shown = [&] {
        for (const std::string &row : screen_text())
            if (row.find(text) != std::string::npos)
                return true;
        return false;
    };
    if (wait_until(shown, deadline))
        return "";
    return "\"" + std::string(text) + "\" is not on the screen:\n" + grid_text() +
           describe_state();
}

// Writes every byte, returning false if the terminal is hung up, a write fails, or a blocked write
// sees nothing change within DEFAULT_DEADLINE.
bool terminal::send(std::string_view bytes)
{
    while (!bytes.empty() && master_ >= 0) {
        ssize_t n = write(master_, bytes.data(), bytes.size());
        if (n > 0) {
            bytes.remove_prefix(size_t(n));
        } else if (n < 0 && errno == EAGAIN) {
            // The input queue is full while the program writes: keep reading its output so
            // that it can go on and read its keys.
            pollfd p{master_, POLLIN | POLLOUT, 0};
            // Waiting for either readable output or room to write means neither side can stay
            // blocked on a full queue.
            if (poll(&p, 1, poll_ms(DEFAULT_DEADLINE)) <= 0)
                return false;
            if (p.revents & POLLIN)
                read_output(false);
        } else if (!(n < 0 && errno == EINTR)) {
            return false;
        }
    }
    return bytes.empty();
}

// quiet_since moves to the time of each new output, so with quiet 100 ms, output at 50 ms pushes
// the answer to 150 ms. A closed terminal counts as quiet, and reaching the deadline first gives
// false.
bool terminal::wait_until_quiet(milliseconds quiet, milliseconds deadline)
{
    auto now = steady_clock::now();
    auto end = now + deadline;
    auto quiet_since = now;
    for (;;) {
        if (output_ended_ || master_ < 0)
            return true;
        now = steady_clock::now();
        if (now - quiet_since >= quiet)
            return true;
        if (now >= end)
            return false;
        // The poll sleeps until the quiet window or the deadline ends, whichever is first.
        auto wait = std::min(quiet_since + quiet, end) - now;
        if (pump(std::chrono::ceil<milliseconds>(wait), false))
            quiet_since = steady_clock::now();
    }
}

// A timeout gives a default exit_status, which describe calls still running.
exit_status terminal::wait_exit(milliseconds deadline)
{
    auto end = steady_clock::now() + deadline;
    check_exit();
    while (!status_) {
        auto left = end - steady_clock::now();
        if (left <= left.zero())
            return exit_status{};
        pump(std::chrono::ceil<milliseconds>(left), true);
    }
    // Whatever the program wrote before it ended is in the pty and the pipe by now.
    if (master_ >= 0 && !output_ended_)
        read_output(true);
    if (stderr_fd_ >= 0)
        read_stderr();
    return *status_;
}

// The same form parse_grid reads, with '|' after each row, so a printed screen can be pasted into
// a test.
std::string terminal::grid_text() const
{
    std::string grid;
    for (const auto &row : screen_text())
        grid += row + "|\n";
    return grid;
}

// Closing the master hangs up the program's side, and master_ of -1 stops pump, send, resize and
// forward_reply from using it.
void terminal::hang_up()
{
    if (master_ >= 0)
        close(master_);
    master_ = -1;
}

void terminal::resize(int rows, int cols)
{
    // The model is resized even after a hang-up. TIOCSWINSZ sets the kernel's size, and the kernel
    // signals SIGWINCH to the terminal's foreground process group.
    screen_.resize(rows, cols);
    if (master_ < 0)
        return;
    winsize size{};
    size.ws_row = (unsigned short)rows;
    size.ws_col = (unsigned short)cols;
    ioctl(master_, TIOCSWINSZ, &size);
}

termios terminal::tty_modes() const
{
    termios modes{};
    // After a hang-up the result is a zeroed termios.
    if (master_ >= 0)
        tcgetattr(master_, &modes);
    return modes;
}

void terminal::send_signal(int signal)
{
    // Only until the program is reaped: until then its pid cannot belong to another process.
    if (!status_)
        kill(pid_, signal);
}

// ---------------------------------------------------------------------------------------------
// The directory

temp_dir::temp_dir(std::string_view prefix)
{
    // An empty TMPDIR counts as unset.
    const char *base = getenv("TMPDIR");
    std::string name = std::string(base && *base ? base : "/tmp") + "/" + std::string(prefix) +
                       "-XXXXXX";
    // mkdtemp fills in the XXXXXX in name and makes the directory with mode 0700.
    if (!mkdtemp(name.data()))
        fail_system("mkdtemp " + name);
    path_ = name;
    // A program run as another user must still reach its pages.
    chmod(path_.c_str(), 0755);
}

temp_dir::~temp_dir()
{
    // Permissions are given back first so that remove_all can enter every directory; errors go
    // into ec and are not thrown from the destructor.
    open_up(path_);
    std::error_code ec;
    fs::remove_all(path_, ec);
}

// Makes each missing parent of rel under the directory in turn; "a/b/c.txt" makes a and then a/b,
// and only directories made here get 0755.
void temp_dir::make_parents(const std::string &rel) const
{
    fs::path parent = fs::path(rel).parent_path();
    fs::path made = path_;
    for (const auto &part : parent) {
        made /= part;
        if (fs::create_directory(made))
            chmod(made.c_str(), 0755);
    }
}

// Truncates any existing file. The stream is checked after close, so a failure while flushing is
// reported too.
void temp_dir::write_file(const std::string &rel, std::string_view bytes) const
{
    make_parents(rel);
    fs::path file = fs::path(path_) / rel;
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    out.close();
    if (!out)
        throw std::runtime_error("cannot write " + file.string());
    chmod(file.c_str(), 0644);
}

// Overwrites any file at rel and returns the full path of the copy.
std::string temp_dir::copy_in(const std::string &from, const std::string &rel, mode_t mode) const
{
    make_parents(rel);
    fs::path file = fs::path(path_) / rel;
    fs::copy_file(from, file, fs::copy_options::overwrite_existing);
    if (chmod(file.c_str(), mode) != 0)
        fail_system("chmod " + file.string());
    return file.string();
}

void temp_dir::make_dir(const std::string &rel) const
{
    // The trailing slash makes rel its own parent: "d/" has the parent "d".
    make_parents(rel + "/");
}

void temp_dir::set_mode(const std::string &rel, mode_t mode) const
{
    std::string file = (fs::path(path_) / rel).string();
    if (chmod(file.c_str(), mode) != 0)
        fail_system("chmod " + file);
}

// Walks the absolute path from the root and returns the first directory that others cannot search
// (no o+x) or that stat cannot read; "" means every step is searchable.
std::string unreachable_by_others(const std::string &path)
{
    fs::path walked = "/";
    for (const auto &part : fs::absolute(path).relative_path()) {
        walked /= part;
        struct stat st;
        if (stat(walked.c_str(), &st) != 0 || !(st.st_mode & S_IXOTH))
            return walked.string();
    }
    return "";
}

// The value of one hexadecimal digit in either case, or -1 for any other character.
int hex_digit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace screen

// Benchmark: the viewer, less and dialog --textbox on one generated page, side by side.
//
// Each program runs in a pseudo-terminal of 80x24 with a fixed TERM and locale; what it writes
// is fed to libvterm, so every figure is taken on a screen that has been checked: the first
// screen must show the page's first lines where the program shows text, and every scroll must
// move them by exactly the lines asked for, and the viewer's whole screen is checked cell by
// cell. The figures:
//   - time from fork to the first complete screen (the first moment the terminal shows what it
//     shows once the program has gone quiet), median and minimum over the repeats, and the CPU
//     time the program took for it (its CPU clock, read while it waits for a key);
//   - bytes written for the first screen, per one-line scroll and per ten-line jump;
//   - peak resident memory (VmHWM, which exec resets, so nothing of this driver counts);
//   - instructions from start to the first screen and quit, under callgrind;
//   - beside the viewer's bytes, the fewest bytes its screens need, built as byte streams and
//     checked on a terminal of their own like the viewer's screens.
// The programs take turns within each repeat, and the turn order rotates, so a machine that
// slows down part-way through slows all of them alike. Nothing here passes or fails on a time:
// the exit status says only whether the screens were right.
#include <vterm.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utmp.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using steady = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr int SCREEN_ROWS = 24;
constexpr int SCREEN_COLS = 80;
constexpr const char *TERM = "xterm-256color";
constexpr const char *LOCALE = "C.UTF-8";

constexpr int PAGE_LINES = 400;  // the viewer's line table holds 400 page lines
constexpr int MAX_LINE = 75;     // the viewer's longest page line
constexpr std::uint64_t PAGE_SEED = 0x7a2f5e11c0ffee01ULL;  // the same page on every run

constexpr int ONE_LINE_SCROLLS = 50;
constexpr int LONG_JUMPS = 10;
constexpr int LONG_STEP = 10;

// Silence after which a program is taken to be waiting for a key. A program answering a key
// writes within a few milliseconds; a screen that has settled stays so.
constexpr milliseconds SETTLE_QUIET = 120ms;
// Silence after a key's screen has appeared, so that nothing of it is still on its way when
// the next key goes out (curses would see that key as typeahead and draw less).
constexpr milliseconds KEY_QUIET = 25ms;
constexpr milliseconds DEADLINE = 10s;           // a working program is far quicker
constexpr milliseconds CALLGRIND_DEADLINE = 120s;  // valgrind runs programs ~50 times slower
constexpr milliseconds CALLGRIND_QUIET = 500ms;

// ---------------------------------------------------------------------------------------------
// The page

// Common short words; lines are filled with them up to a random length, so the page looks like
// prose, wraps nowhere, and every line differs from every other.
constexpr const char *WORDS[] = {
    "the",   "of",    "and",   "to",     "in",    "a",     "is",     "that",  "for",   "it",
    "as",    "with",  "was",   "on",     "be",    "by",    "at",     "this",  "which", "or",
    "from",  "are",   "an",    "have",   "not",   "but",   "they",   "his",   "had",   "you",
    "one",   "were",  "all",   "we",     "there", "can",   "been",   "has",   "their", "more",
    "if",    "will",  "would", "so",     "what",  "when",  "who",    "no",    "out",   "up",
    "some",  "time",  "sword", "potion", "level", "north", "scroll", "ring",  "armour", "gold",
};

std::uint64_t next_random(std::uint64_t &state)  // xorshift64*: small, fixed, portable
{
    state ^= state >> 12;
    state ^= state << 25;
    state ^= state >> 27;
    return state * 0x2545F4914F6CDD1DULL;
}

// 400 distinct lines of 1 to 75 characters.
std::vector<std::string> make_page()
{
    std::uint64_t state = PAGE_SEED;
    std::vector<std::string> lines;
    while (static_cast<int>(lines.size()) < PAGE_LINES) {
        const std::size_t target = 1 + next_random(state) % MAX_LINE;
        std::string line;
        for (;;) {
            std::string_view word = WORDS[next_random(state) % std::size(WORDS)];
            std::size_t grown = line.size() + (line.empty() ? 0 : 1) + word.size();
            if (grown > target)
                break;
            if (!line.empty())
                line += ' ';
            line += word;
        }
        if (line.empty() || std::find(lines.begin(), lines.end(), line) != lines.end())
            continue;
        lines.push_back(line);
    }
    return lines;
}

// ---------------------------------------------------------------------------------------------
// The programs

// Where a program shows page lines: rows top to top + rows - 1, columns left to left + width - 1.
struct text_area {
    int top;
    int left;
    int rows;
    int width;
};

struct program {
    std::string name;
    std::vector<std::string> argv;
    text_area area;
    std::string one_line_key;
    std::string long_jump_key;  // empty: the program has no ten-line jump
    std::string quit_key;
    bool is_viewer = false;  // its whole screen is checked, not only its text
};

// ---------------------------------------------------------------------------------------------
// A program in a pseudo-terminal, its screen seen through libvterm

struct chunk {
    steady::time_point when;
    std::string bytes;
};

struct cell {
    std::uint32_t chars[VTERM_MAX_CHARS_PER_CELL];
    VTermScreenCellAttrs attrs;
    VTermColor fg;
    VTermColor bg;
};

bool same_cell(const cell &a, const cell &b)
{
    return std::equal(std::begin(a.chars), std::end(a.chars), std::begin(b.chars)) &&
           a.attrs.bold == b.attrs.bold && a.attrs.underline == b.attrs.underline &&
           a.attrs.italic == b.attrs.italic && a.attrs.blink == b.attrs.blink &&
           a.attrs.reverse == b.attrs.reverse && a.attrs.font == b.attrs.font &&
           a.attrs.strike == b.attrs.strike && vterm_color_is_equal(&a.fg, &b.fg) &&
           vterm_color_is_equal(&a.bg, &b.bg);
}

using snapshot = std::vector<cell>;

bool same_snapshot(const snapshot &a, const snapshot &b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), same_cell);
}

struct vterm_deleter {
    void operator()(VTerm *vt) const { vterm_free(vt); }
};
using vterm_ptr = std::unique_ptr<VTerm, vterm_deleter>;

vterm_ptr make_vterm()
{
    vterm_ptr vt(vterm_new(SCREEN_ROWS, SCREEN_COLS));
    vterm_set_utf8(vt.get(), 1);
    vterm_screen_reset(vterm_obtain_screen(vt.get()), 1);
    return vt;
}

snapshot take_snapshot(VTerm *vt)
{
    VTermScreen *screen = vterm_obtain_screen(vt);
    snapshot cells(SCREEN_ROWS * SCREEN_COLS);
    for (int r = 0; r < SCREEN_ROWS; ++r)
        for (int c = 0; c < SCREEN_COLS; ++c) {
            VTermScreenCell vc{};
            vterm_screen_get_cell(screen, VTermPos{r, c}, &vc);
            cell &out = cells[r * SCREEN_COLS + c];
            std::copy(std::begin(vc.chars), std::end(vc.chars), std::begin(out.chars));
            out.attrs = vc.attrs;
            out.fg = vc.fg;
            out.bg = vc.bg;
        }
    return cells;
}

std::string row_text(VTerm *vt, int row, int left, int width)
{
    VTermScreen *screen = vterm_obtain_screen(vt);
    std::string text;
    for (int c = left; c < left + width; ++c) {
        VTermScreenCell vc{};
        vterm_screen_get_cell(screen, VTermPos{row, c}, &vc);
        std::uint32_t ch = vc.chars[0];
        text += ch == 0 ? ' ' : ch < 0x80 ? static_cast<char>(ch) : '?';
    }
    return text;
}

std::string screen_dump(VTerm *vt)
{
    std::string dump;
    for (int r = 0; r < SCREEN_ROWS; ++r)
        dump += row_text(vt, r, 0, SCREEN_COLS) + "|\n";
    return dump;
}

// Whether the text area shows page lines first to first + rows - 1.
bool shows_lines(VTerm *vt, const text_area &area, const std::vector<std::string> &page, int first)
{
    for (int r = 0; r < area.rows; ++r) {
        std::string want = first + r < static_cast<int>(page.size()) ? page[first + r] : "";
        want.resize(area.width, ' ');
        if (row_text(vt, area.top + r, area.left, area.width) != want)
            return false;
    }
    return true;
}

void forward_reply(const char *bytes, size_t len, void *user)
{
    int fd = *static_cast<int *>(user);
    while (len > 0) {
        ssize_t n = write(fd, bytes, len);
        if (n <= 0)
            return;
        bytes += n;
        len -= static_cast<size_t>(n);
    }
}

// ---------------------------------------------------------------------------------------------
// What the bytes are spent on

struct byte_mix {
    double text = 0;
    double colour = 0;  // SGR, and the character-set designation that is part of a reset
    double cursor = 0;  // moves, scroll regions, scrolling, line insertion and deletion
    double other = 0;   // modes, clears, window titles
};

double total(const byte_mix &m) { return m.text + m.colour + m.cursor + m.other; }

byte_mix scaled(byte_mix m, double by)
{
    m.text *= by;
    m.colour *= by;
    m.cursor *= by;
    m.other *= by;
    return m;
}

byte_mix classify(std::string_view out)
{
    byte_mix m;
    for (std::size_t i = 0; i < out.size();) {
        const auto c = static_cast<unsigned char>(out[i]);
        if (c == 0x1b && i + 1 < out.size()) {
            std::size_t end = i + 2;
            double *bucket = &m.other;
            const char kind = out[i + 1];
            if (kind == '[') {
                while (end < out.size() && !(out[end] >= 0x40 && out[end] <= 0x7e))
                    ++end;
                const char final = end < out.size() ? out[end] : 0;
                end = std::min(end + 1, out.size());
                if (final == 'm')
                    bucket = &m.colour;
                else if (std::string_view("HfGdABCDEF`rSTLM").find(final) != std::string_view::npos)
                    bucket = &m.cursor;
            } else if (kind == '(' || kind == ')') {
                end = std::min(i + 3, out.size());
                bucket = &m.colour;
            } else if (kind == '7' || kind == '8') {
                bucket = &m.cursor;
            }
            *bucket += static_cast<double>(end - i);
            i = end;
            continue;
        }
        if (c == '\r' || c == '\n' || c == '\b')
            m.cursor += 1;
        else if (c >= 0x20 && c != 0x7f)
            m.text += 1;
        else
            m.other += 1;
        ++i;
    }
    return m;
}

// ---------------------------------------------------------------------------------------------
// The viewer's screen, and the fewest bytes that make it

// The viewer's geometry in 0-based screen rows and columns: the title on row 0, the help
// window's frame on rows 1 and 22 and columns 1 and 78, the page text in rows 2 to 21 from
// column 2.
constexpr int TITLE_ROW = 0;
constexpr int TITLE_COL = 21;
constexpr std::string_view TITLE = "dedazovade standalone helpfile viewer";
constexpr int FRAME_TOP = 1;
constexpr int FRAME_BOTTOM = 22;
constexpr int LEFT_FRAME = 1;
constexpr int RIGHT_FRAME = 78;
constexpr int TEXT_TOP = 2;
constexpr int TEXT_ROWS = 20;
constexpr int TEXT_COL = 2;
constexpr text_area VIEWER_AREA{TEXT_TOP, TEXT_COL, TEXT_ROWS, RIGHT_FRAME - TEXT_COL};
constexpr int RED = 1;    // colour pair 1 on the terminal: the frame
constexpr int WHITE = 7;  // colour pair 0 after start_color: the text and the title
constexpr int BLACK = 0;  // every cell's background

bool has_index(const VTermColor &c, int index)
{
    return VTERM_COLOR_IS_INDEXED(&c) && c.indexed.idx == index;
}

// What the viewer shows with page line first at the top, as the user sees it: every
// character, every background black, and the foreground of every cell that is not blank.
// Empty if it is right; otherwise where it is wrong.
std::string viewer_screen_problem(VTerm *vt, const std::vector<std::string> &page, int first)
{
    VTermScreen *screen = vterm_obtain_screen(vt);
    for (int r = 0; r < SCREEN_ROWS; ++r)
        for (int c = 0; c < SCREEN_COLS; ++c) {
            char want = ' ';
            int fg = WHITE;
            const bool frame_row = r == FRAME_TOP || r == FRAME_BOTTOM;
            const bool frame_col = c == LEFT_FRAME || c == RIGHT_FRAME;
            if (frame_row && frame_col) {
                want = '+';
                fg = RED;
            } else if (frame_row && c > LEFT_FRAME && c < RIGHT_FRAME) {
                want = '-';
                fg = RED;
            } else if (frame_col && r > FRAME_TOP && r < FRAME_BOTTOM) {
                want = '|';
                fg = RED;
            } else if (r == TITLE_ROW && c >= TITLE_COL && c - TITLE_COL < int(TITLE.size())) {
                want = TITLE[c - TITLE_COL];
            } else if (r >= TEXT_TOP && r < TEXT_TOP + TEXT_ROWS && c >= TEXT_COL) {
                const std::string &line = page[first + r - TEXT_TOP];
                if (c - TEXT_COL < int(line.size()))
                    want = line[c - TEXT_COL];
            }
            VTermScreenCell cell{};
            vterm_screen_get_cell(screen, VTermPos{r, c}, &cell);
            const char got = cell.chars[0] == 0 ? ' ' : cell.chars[0] < 0x80 ? char(cell.chars[0]) : '?';
            if (got != want || !has_index(cell.bg, BLACK) || (want != ' ' && !has_index(cell.fg, fg)))
                return "row " + std::to_string(r) + ", column " + std::to_string(c) + ": want '" +
                       want + "' " + (fg == RED ? "red" : "white") + " on black, got '" + got + "'";
        }
    return {};
}

// The fewest bytes, built as the bytes themselves from xterm-256color's own strings: cup, hpa,
// cuf, cr and cud1 for moves; csr with ind or indn, or dl with il, whichever is shorter, to move
// the text rows; setaf for each colour change (every cell has a black background, set once
// before the clear); smcup and a clear once at the start. Every screen ends on a red frame
// cell, so the next one starts in red. Nothing is spent on where the cursor rests, on
// attributes at the end, or on giving the terminal back. Fed to libvterm, each stream must
// give the viewer's own screen (viewer_screen_problem), so the limits are real screens.

std::string sequence(int n, char final)  // ESC [ n X, with the 1 left out as the terminal allows
{
    return "\033[" + (n == 1 ? std::string() : std::to_string(n)) + final;
}
std::string cup(int row, int col)  // 0-based in, 1-based on the wire
{
    return "\033[" + std::to_string(row + 1) + ";" + std::to_string(col + 1) + "H";
}
std::string hpa(int col) { return "\033[" + std::to_string(col + 1) + "G"; }
std::string cuf(int n) { return sequence(n, 'C'); }
std::string csr(int top, int bottom)
{
    return "\033[" + std::to_string(top + 1) + ";" + std::to_string(bottom + 1) + "r";
}
constexpr std::string_view SMCUP = "\033[?1049h";
constexpr std::string_view CLEAR = "\033[H\033[2J";
constexpr std::string_view SETAF_RED = "\033[31m";
constexpr std::string_view SETAF_WHITE = "\033[37m";
constexpr std::string_view SETAB_BLACK = "\033[40m";
constexpr std::string_view NEXT_ROW_SECOND_COLUMN = "\r\n\033[C";  // cr, cud1, cuf1

std::string shortest(std::initializer_list<std::string> choices)
{
    return *std::min_element(choices.begin(), choices.end(),
                             [](const auto &a, const auto &b) { return a.size() < b.size(); });
}

// From after the last cell written to column 1 of row, the next row down.
std::string to_next_row(int row)
{
    return shortest({cup(row, LEFT_FRAME), std::string(NEXT_ROW_SECOND_COLUMN)});
}

// One text row, from the cursor on its left frame cell in red: the frame cell, the text in
// white, the blanks after it passed over (or written, in white, where that is shorter), the
// right frame cell in red.
std::string text_row(const std::string &text)
{
    const int gap = RIGHT_FRAME - TEXT_COL - static_cast<int>(text.size());
    const std::string pass = shortest({hpa(RIGHT_FRAME), cuf(gap)});
    if (text.empty())
        return "|" + pass + "|";
    return "|" + std::string(SETAF_WHITE) + text + shortest({pass, std::string(gap, ' ')}) +
           std::string(SETAF_RED) + "|";
}

std::string first_screen_stream(const std::vector<std::string> &page)
{
    std::string s = std::string(SMCUP) + std::string(SETAF_WHITE) + std::string(SETAB_BLACK) +
                    std::string(CLEAR) + cup(TITLE_ROW, TITLE_COL) + std::string(TITLE) +
                    to_next_row(FRAME_TOP) + std::string(SETAF_RED);
    const std::string edge = "+" + std::string(RIGHT_FRAME - LEFT_FRAME - 1, '-') + "+";
    s += edge;
    for (int r = 0; r < TEXT_ROWS; ++r)
        s += to_next_row(TEXT_TOP + r) + text_row(page[r]);
    return s + to_next_row(FRAME_BOTTOM) + edge;
}

// The text moved up by n lines to show page line first at the top.
std::string scroll_stream(const std::vector<std::string> &page, int first, int n)
{
    const int bottom = TEXT_TOP + TEXT_ROWS - 1;
    const int first_new = bottom - n + 1;
    // csr homes the cursor; ind scrolls from the region's bottom row, indn from anywhere.
    const std::string region = csr(TEXT_TOP, bottom) +
                               (n == 1 ? cup(bottom, 0) + "\n" : sequence(n, 'S')) +
                               csr(0, SCREEN_ROWS - 1) + cup(first_new, LEFT_FRAME);
    // dl at the top pulls the bottom frame up and il above it pushes it back; il leaves the
    // cursor in column 0.
    const std::string lines = cup(TEXT_TOP, 0) + sequence(n, 'M') + cup(first_new, 0) +
                              sequence(n, 'L') + cuf(1);
    std::string s = shortest({region, lines});
    for (int r = 0; r < n; ++r) {
        if (r > 0)
            s += to_next_row(first_new + r);
        s += text_row(page[first + TEXT_ROWS - n + r]);
    }
    return s;
}

struct byte_limits {
    byte_mix first_screen;
    byte_mix per_scroll;
    byte_mix per_jump;
};

byte_mix operator+(byte_mix a, const byte_mix &b)
{
    a.text += b.text;
    a.colour += b.colour;
    a.cursor += b.cursor;
    a.other += b.other;
    return a;
}

// The limits for the viewer's first screen, 50 one-line scrolls and 10 ten-line jumps, each
// stream checked on a terminal of its own.
byte_limits viewer_limits(const std::vector<std::string> &page)
{
    vterm_ptr vt = make_vterm();
    auto feed = [&](const std::string &bytes, int first) {
        vterm_input_write(vt.get(), bytes.data(), bytes.size());
        std::string problem = viewer_screen_problem(vt.get(), page, first);
        if (!problem.empty())
            throw std::logic_error("the byte limit's own screen is wrong at line " +
                                   std::to_string(first) + ": " + problem);
        return classify(bytes);
    };
    byte_limits limits{};
    int first = 0;
    limits.first_screen = feed(first_screen_stream(page), first);
    for (int i = 0; i < ONE_LINE_SCROLLS; ++i) {
        first += 1;
        limits.per_scroll = limits.per_scroll + feed(scroll_stream(page, first, 1), first);
    }
    for (int i = 0; i < LONG_JUMPS; ++i) {
        first += LONG_STEP;
        limits.per_jump = limits.per_jump + feed(scroll_stream(page, first, LONG_STEP), first);
    }
    limits.per_scroll = scaled(limits.per_scroll, 1.0 / ONE_LINE_SCROLLS);
    limits.per_jump = scaled(limits.per_jump, 1.0 / LONG_JUMPS);
    return limits;
}

// ---------------------------------------------------------------------------------------------
// A program in a pseudo-terminal

class session {
  public:
    session(const std::vector<std::string> &argv, const std::string &dir)
        : vt_(make_vterm())
    {
        std::vector<std::string> env = {
            std::string("TERM=") + TERM, std::string("LANG=") + LOCALE,
            std::string("LC_ALL=") + LOCALE, "HOME=" + dir, "PATH=/usr/local/bin:/usr/bin:/bin"};
        std::vector<char *> args;
        for (const auto &a : argv)
            args.push_back(const_cast<char *>(a.c_str()));
        args.push_back(nullptr);
        std::vector<char *> envp;
        for (auto &e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);

        winsize size{};
        size.ws_row = SCREEN_ROWS;
        size.ws_col = SCREEN_COLS;
        int slave = -1;
        if (openpty(&master_, &slave, nullptr, nullptr, &size) != 0)
            throw std::runtime_error(std::string("openpty: ") + std::strerror(errno));
        // The clock starts at the fork: making the terminal is the driver's business.
        started_ = steady::now();
        pid_ = fork();
        if (pid_ < 0)
            throw std::runtime_error(std::string("fork: ") + std::strerror(errno));
        if (pid_ == 0) {
            close(master_);
            if (login_tty(slave) == 0 && chdir(dir.c_str()) == 0)
                execve(args[0], args.data(), envp.data());
            _exit(127);
        }
        close(slave);
        fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
        vterm_output_set_callback(vt_.get(), forward_reply, &master_);
    }

    ~session()
    {
        if (!reaped_) {
            kill(pid_, SIGKILL);
            int status;
            waitpid(pid_, &status, 0);
        }
        close(master_);
    }
    session(const session &) = delete;
    session &operator=(const session &) = delete;

    // Read for at most timeout; false once the program's side of the terminal is closed.
    bool pump(milliseconds timeout)
    {
        pollfd p{master_, POLLIN, 0};
        int ready = poll(&p, 1, static_cast<int>(timeout.count()));
        if (ready <= 0)
            return true;
        char buf[65536];
        for (;;) {
            ssize_t n = read(master_, buf, sizeof buf);
            if (n > 0) {
                chunks_.push_back({steady::now(), std::string(buf, static_cast<size_t>(n))});
                output_.append(buf, static_cast<size_t>(n));
                bytes_ += static_cast<size_t>(n);
                vterm_input_write(vt_.get(), buf, static_cast<size_t>(n));
            } else if (n < 0 && errno == EINTR) {
                continue;
            } else {
                return n < 0 && errno == EAGAIN;
            }
        }
    }

    // Wait until nothing has come for quiet; false at the deadline or when the terminal closed.
    bool wait_quiet(milliseconds quiet, milliseconds deadline)
    {
        const auto end = steady::now() + deadline;
        for (;;) {
            size_t before = bytes_;
            auto since = steady::now();
            for (;;) {
                auto left = quiet - std::chrono::duration_cast<milliseconds>(steady::now() - since);
                if (left <= 0ms)
                    return true;
                if (!pump(left))
                    return false;
                if (bytes_ != before)
                    break;
            }
            if (steady::now() > end)
                return false;
        }
    }

    // Wait until the screen is right (the screen is passed to right); false at the deadline.
    template <typename Check> bool wait_until(Check right, milliseconds deadline)
    {
        const auto end = steady::now() + deadline;
        while (!right(vt_.get())) {
            auto left = std::chrono::duration_cast<milliseconds>(end - steady::now());
            if (left <= 0ms || !pump(std::min(left, 50ms)))
                return right(vt_.get());
        }
        return true;
    }

    void send(std::string_view keys) { forward_reply(keys.data(), keys.size(), &master_); }

    // The moment the terminal first showed the screen it shows now: the chunks so far are fed
    // again, one at a time, into a fresh terminal until it matches.
    steady::time_point first_shown() const
    {
        const snapshot settled = take_snapshot(vt_.get());
        vterm_ptr replay = make_vterm();
        for (const chunk &c : chunks_) {
            vterm_input_write(replay.get(), c.bytes.data(), c.bytes.size());
            if (same_snapshot(take_snapshot(replay.get()), settled))
                return c.when;
        }
        return chunks_.empty() ? started_ : chunks_.back().when;
    }

    // CPU time the program has used so far, user and system.
    double cpu_seconds() const
    {
        clockid_t clock;
        timespec ts{};
        if (clock_getcpuclockid(pid_, &clock) != 0 || clock_gettime(clock, &ts) != 0)
            return NAN;
        return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
    }

    // Peak resident memory in KiB, from the kernel's high-water mark for the program's memory.
    long peak_rss_kib() const
    {
        std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
        std::string line;
        while (std::getline(status, line))
            if (line.rfind("VmHWM:", 0) == 0)
                return std::strtol(line.c_str() + 6, nullptr, 10);
        return -1;
    }

    // Wait for the exit; true if it exited with status 0 before the deadline.
    bool wait_exit(milliseconds deadline)
    {
        const auto end = steady::now() + deadline;
        for (;;) {
            int status;
            pid_t done = waitpid(pid_, &status, WNOHANG);
            if (done == pid_) {
                reaped_ = true;
                while (pump(0ms) && drained_something()) {
                }
                return WIFEXITED(status) && WEXITSTATUS(status) == 0;
            }
            if (steady::now() > end)
                return false;
            pump(10ms);
        }
    }

    steady::time_point started() const { return started_; }
    size_t bytes() const { return bytes_; }
    std::string_view output_since(size_t from) const
    {
        return std::string_view(output_).substr(from);
    }
    VTerm *vt() const { return vt_.get(); }

  private:
    bool drained_something()
    {
        size_t before = bytes_;
        pump(0ms);
        return bytes_ != before;
    }

    vterm_ptr vt_;
    pid_t pid_ = -1;
    int master_ = -1;
    bool reaped_ = false;
    steady::time_point started_;
    std::vector<chunk> chunks_;
    std::string output_;
    size_t bytes_ = 0;
};

// ---------------------------------------------------------------------------------------------
// One run of one program

struct run_figures {
    double first_screen_ms = NAN;
    double cpu_ms = NAN;
    double first_screen_bytes = NAN;
    double bytes_per_scroll = NAN;
    double bytes_per_jump = NAN;
    double peak_rss_mib = NAN;
    byte_mix first_screen_mix;
    byte_mix scroll_mix;  // per key
    byte_mix jump_mix;    // per key
};

[[noreturn]] void fail_run(const program &p, const std::string &what, VTerm *vt)
{
    throw std::runtime_error(p.name + ": " + what + "\nscreen:\n" + screen_dump(vt));
}

// What is wrong with the screen for page line first at the top: the viewer's whole screen,
// another program's text. Empty if it is right.
std::string screen_problem(VTerm *vt, const program &p, const std::vector<std::string> &page,
                           int first)
{
    if (p.is_viewer)
        return viewer_screen_problem(vt, page, first);
    if (!shows_lines(vt, p.area, page, first))
        return "the text does not show page line " + std::to_string(first + 1) + " at the top";
    return {};
}

// Wait for the screen with page line first at the top, then for the program to go quiet, and
// check that it stayed so. The viewer's curses sends a screen in several writes (it flushes at
// every cursor move), so a stall part-way through one is waited out, not taken for its end.
void wait_for_screen(session &s, const program &p, const std::vector<std::string> &page,
                     int first, milliseconds quiet, milliseconds deadline, const std::string &when)
{
    auto right = [&](VTerm *vt) { return screen_problem(vt, p, page, first).empty(); };
    if (!s.wait_until(right, deadline))
        fail_run(p, when + ": " + screen_problem(s.vt(), p, page, first), s.vt());
    if (!s.wait_quiet(quiet, deadline))
        fail_run(p, when + ": it kept writing", s.vt());
    if (std::string problem = screen_problem(s.vt(), p, page, first); !problem.empty())
        fail_run(p, when + ", once quiet: " + problem, s.vt());
}

// Press key count times, each time waiting for the text to move by step lines; what was
// written, per key.
byte_mix measure_keys(session &s, const program &p, const std::vector<std::string> &page,
                      const std::string &key, int count, int step, int &first)
{
    const size_t before = s.bytes();
    for (int i = 0; i < count; ++i) {
        s.send(key);
        first += step;
        wait_for_screen(s, p, page, first, KEY_QUIET, DEADLINE,
                        "after key " + std::to_string(i + 1) + " of " + std::to_string(count));
    }
    return scaled(classify(s.output_since(before)), 1.0 / count);
}

run_figures run_once(const program &p, const std::vector<std::string> &page, const std::string &dir)
{
    run_figures f;
    session s(p.argv, dir);
    wait_for_screen(s, p, page, 0, SETTLE_QUIET, DEADLINE, "the first screen");
    f.first_screen_ms =
        std::chrono::duration<double, std::milli>(s.first_shown() - s.started()).count();
    f.cpu_ms = s.cpu_seconds() * 1000;
    f.first_screen_mix = classify(s.output_since(0));
    f.first_screen_bytes = total(f.first_screen_mix);

    int first = 0;
    f.scroll_mix = measure_keys(s, p, page, p.one_line_key, ONE_LINE_SCROLLS, 1, first);
    f.bytes_per_scroll = total(f.scroll_mix);
    if (!p.long_jump_key.empty()) {
        f.jump_mix = measure_keys(s, p, page, p.long_jump_key, LONG_JUMPS, LONG_STEP, first);
        f.bytes_per_jump = total(f.jump_mix);
    }
    f.peak_rss_mib = static_cast<double>(s.peak_rss_kib()) / 1024;

    s.send(p.quit_key);
    if (!s.wait_exit(DEADLINE))
        fail_run(p, "did not exit with status 0 after its quit key", s.vt());
    return f;
}

std::optional<long long> read_callgrind_total(const std::string &path)
{
    std::ifstream profile(path);
    std::string line;
    while (std::getline(profile, line))
        if (line.rfind("totals:", 0) == 0 || line.rfind("summary:", 0) == 0)
            return std::strtoll(line.c_str() + line.find(':') + 1, nullptr, 10);
    return std::nullopt;
}

// Instructions from start to the first screen and quit. Callgrind counts every instruction
// the program executes, the dynamic loader included, so the count does not depend on the load
// of the machine.
std::optional<long long> count_instructions(const program &p, const std::vector<std::string> &page,
                                            const std::string &dir, const std::string &valgrind)
{
    const std::string out = dir + "/callgrind.out";
    fs::remove(out);
    std::vector<std::string> argv = {valgrind, "--tool=callgrind", "--callgrind-out-file=" + out,
                                     "--log-file=" + dir + "/valgrind.log"};
    argv.insert(argv.end(), p.argv.begin(), p.argv.end());
    {
        session s(argv, dir);
        wait_for_screen(s, p, page, 0, CALLGRIND_QUIET, CALLGRIND_DEADLINE,
                        "under callgrind, the first screen");
        s.send(p.quit_key);
        if (!s.wait_exit(CALLGRIND_DEADLINE))
            fail_run(p, "under callgrind, did not exit after its quit key", s.vt());
    }
    return read_callgrind_total(out);
}

// Instructions of a program that ends by itself, showing nothing that can be checked.
std::optional<long long> count_instructions_to_exit(const std::vector<std::string> &program_argv,
                                                    const std::string &dir,
                                                    const std::string &valgrind)
{
    const std::string out = dir + "/callgrind.out";
    fs::remove(out);
    std::vector<std::string> argv = {valgrind, "--tool=callgrind", "--callgrind-out-file=" + out,
                                     "--log-file=" + dir + "/valgrind.log"};
    argv.insert(argv.end(), program_argv.begin(), program_argv.end());
    {
        session s(argv, dir);
        if (!s.wait_exit(CALLGRIND_DEADLINE))
            throw std::runtime_error(program_argv[0] + ": under callgrind, did not exit with status 0");
    }
    return read_callgrind_total(out);
}

// ---------------------------------------------------------------------------------------------
// The table

double median(std::vector<double> v)
{
    std::erase_if(v, [](double x) { return std::isnan(x); });
    if (v.empty())
        return NAN;
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

double minimum(std::vector<double> v)
{
    std::erase_if(v, [](double x) { return std::isnan(x); });
    return v.empty() ? NAN : *std::min_element(v.begin(), v.end());
}

std::string format(double value, int decimals)
{
    if (std::isnan(value))
        return "—";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, value);
    std::string s = buf;
    if (decimals == 0) {  // thousands separated, as the figures are read
        std::string grouped;
        int n = 0;
        for (auto it = s.rbegin(); it != s.rend(); ++it, ++n) {
            if (n > 0 && n % 3 == 0 && *it != '-')
                grouped += ',';
            grouped += *it;
        }
        s.assign(grouped.rbegin(), grouped.rend());
    }
    return s;
}

struct row {
    std::string figure;
    std::vector<double> values;  // one per program, in program order
    int decimals;
    std::string unit;
    double limit = NAN;  // the fewest bytes the terminal needs, where there is one
    std::string target;  // "limit" (within 1.1x of the limit) or "less" (at or below less)
};

constexpr double LIMIT_SLACK = 1.1;

std::string target_text(const row &r, size_t less_index)
{
    const double ours = r.values[0];
    if (r.target == "limit") {
        bool met = ours <= r.limit * LIMIT_SLACK;
        return "≤ " + format(r.limit * LIMIT_SLACK, 0) + " (1.1× limit " + format(r.limit, 0) +
               "): " + (met ? "met" : "missed");
    }
    if (r.target == "less") {
        bool met = ours <= r.values[less_index];
        return std::string("≤ less: ") + (met ? "met" : "missed");
    }
    return "—";
}

std::string make_table(const std::vector<program> &programs, const std::vector<row> &rows,
                       size_t less_index)
{
    std::ostringstream t;
    t << "| figure |";
    for (const auto &p : programs)
        t << ' ' << p.name << " |";
    t << " target for " << programs[0].name << " |\n|---|";
    for (size_t i = 0; i < programs.size(); ++i)
        t << "---:|";
    t << "---|\n";
    for (const row &r : rows) {
        t << "| " << r.figure << " |";
        const double base = r.values[less_index];
        for (double v : r.values) {
            t << ' ' << format(v, r.decimals) << r.unit;
            if (!std::isnan(v) && !std::isnan(base) && base > 0)
                t << " (" << format(v / base, 2) << "×)";
            t << " |";
        }
        t << ' ' << target_text(r, less_index) << " |\n";
    }
    return t.str();
}

struct options {
    std::string viewer;
    std::string less = "/usr/bin/less";
    std::string dialog = "/usr/bin/dialog";
    std::string valgrind = "/usr/bin/valgrind";
    int repeats = 7;
    int callgrind_repeats = 2;
    std::vector<std::pair<std::string, std::string>> extra;   // name, path: more viewers
    std::vector<std::pair<std::string, std::string>> floors;  // name, path: curses_floor
};

[[noreturn]] void usage(const char *argv0)
{
    std::fprintf(stderr,
                 "usage: %s --viewer PATH [--less PATH] [--dialog PATH] [--valgrind PATH]\n"
                 "          [--repeats N] [--callgrind-repeats N] [--also NAME=PATH ...]\n"
                 "          [--floor NAME=PATH ...]\n"
                 "Prints a Markdown table of the figures; exit status 1 if a screen was wrong.\n",
                 argv0);
    std::exit(2);
}

options parse_options(int argc, char **argv)
{
    options o;
    for (int i = 1; i < argc; ++i) {
        std::string_view a = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc)
                usage(argv[0]);
            return argv[++i];
        };
        if (a == "--viewer")
            o.viewer = value();
        else if (a == "--less")
            o.less = value();
        else if (a == "--dialog")
            o.dialog = value();
        else if (a == "--valgrind")
            o.valgrind = value();
        else if (a == "--repeats")
            o.repeats = std::max(1, std::atoi(value().c_str()));
        else if (a == "--callgrind-repeats")
            o.callgrind_repeats = std::max(0, std::atoi(value().c_str()));
        else if (a == "--also" || a == "--floor") {
            std::string v = value();
            size_t eq = v.find('=');
            if (eq == std::string::npos)
                usage(argv[0]);
            (a == "--also" ? o.extra : o.floors).push_back({v.substr(0, eq), v.substr(eq + 1)});
        } else
            usage(argv[0]);
    }
    if (o.viewer.empty())
        usage(argv[0]);
    // The programs start in a directory of their own, so relative paths would name nothing.
    for (std::string *path : {&o.viewer, &o.less, &o.dialog, &o.valgrind})
        *path = fs::absolute(*path).string();
    for (auto *list : {&o.extra, &o.floors})
        for (auto &[name, path] : *list)
            path = fs::absolute(path).string();
    return o;
}

struct temp_dir {
    std::string path;
    temp_dir()
    {
        char name[] = "/tmp/tarvelhelp-bench-XXXXXX";
        if (!mkdtemp(name))
            throw std::runtime_error("mkdtemp failed");
        path = name;
    }
    ~temp_dir()
    {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
};

void write_file(const std::string &path, const std::string &bytes)
{
    std::ofstream out(path, std::ios::binary);
    out << bytes;
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

std::string join(const std::vector<std::string> &lines, const char *sep)
{
    std::string s;
    for (size_t i = 0; i < lines.size(); ++i)
        s += (i ? sep : "") + lines[i];
    return s;
}

using run_table = std::map<std::string, std::vector<run_figures>>;
using count_table = std::map<std::string, std::vector<double>>;

void print_table(const std::vector<program> &programs, size_t less_index, run_table &runs,
                 count_table &instructions, const byte_limits &limits)
{
    auto collect = [&](double run_figures::*field, bool use_min) {
        std::vector<double> v;
        for (const program &p : programs) {
            std::vector<double> xs;
            for (const run_figures &f : runs[p.name])
                xs.push_back(f.*field);
            v.push_back(use_min ? minimum(xs) : median(xs));
        }
        return v;
    };
    std::vector<double> instr;
    for (const program &p : programs)
        instr.push_back(minimum(instructions[p.name]));

    const std::vector<row> rows = {
        {"time to first screen, median", collect(&run_figures::first_screen_ms, false), 2, " ms",
         NAN, ""},
        {"time to first screen, minimum", collect(&run_figures::first_screen_ms, true), 2, " ms",
         NAN, ""},
        {"CPU time to first screen, median", collect(&run_figures::cpu_ms, false), 2, " ms", NAN,
         "less"},
        {"CPU time to first screen, minimum", collect(&run_figures::cpu_ms, true), 2, " ms", NAN,
         "less"},
        {"bytes for the first screen", collect(&run_figures::first_screen_bytes, false), 0, "",
         total(limits.first_screen), "limit"},
        {"bytes per one-line scroll", collect(&run_figures::bytes_per_scroll, false), 1, "",
         total(limits.per_scroll), "limit"},
        {"bytes per 10-line jump", collect(&run_figures::bytes_per_jump, false), 1, "",
         total(limits.per_jump), "limit"},
        {"peak resident memory, median", collect(&run_figures::peak_rss_mib, false), 2, " MiB",
         NAN, "less"},
        {"instructions, start to first screen and quit", instr, 0, "", NAN, "less"},
    };
    std::printf("%s", make_table(programs, rows, less_index).c_str());
}

std::string shell_words(const std::vector<std::string> &argv)
{
    std::string s;
    for (const auto &a : argv) {
        bool plain = !a.empty() && a.find_first_of(" \t'\"\\$`") == std::string::npos;
        s += (s.empty() ? "" : " ") + (plain ? a : "'" + a + "'");
    }
    return s;
}

void print_notes(const options &opt, const std::vector<program> &programs, run_table &runs,
                 count_table &instructions, size_t page_bytes)
{
    std::printf("\n%d runs of each program, turns interleaved; %d callgrind runs of each (the "
                "table shows the fewest instructions). Page: %d distinct lines of 1 to %d "
                "characters, %zu bytes. Terminal: %dx%d, TERM=%s, LANG=LC_ALL=%s.\n",
                opt.repeats, opt.callgrind_repeats, PAGE_LINES, MAX_LINE, page_bytes,
                SCREEN_COLS, SCREEN_ROWS, TERM, LOCALE);
    std::printf("\nCommands (in a directory holding help/bench.ifo and bench.txt; keys: one-line "
                "scroll, ten-line jump, quit):\n\n");
    auto key_name = [](const std::string &k) -> std::string {
        if (k.empty())
            return "none";
        if (k == "\033OB")
            return "Down (ESC O B)";
        if (k == "\r")
            return "Enter";
        if (k == " ")
            return "space";
        return "`" + k + "`";
    };
    for (const program &p : programs) {
        std::vector<std::string> shown = p.argv;
        shown[0] = fs::path(shown[0]).filename().string();
        std::printf("- %s: `%s`; %s, %s, %s\n", p.name.c_str(), shell_words(shown).c_str(),
                    key_name(p.one_line_key).c_str(), key_name(p.long_jump_key).c_str(),
                    key_name(p.quit_key).c_str());
    }

    // Byte counts and instruction counts should not vary between runs; say so if they did.
    std::string varied;
    for (const program &p : programs) {
        std::vector<double> b, s, j;
        for (const run_figures &f : runs[p.name]) {
            b.push_back(f.first_screen_bytes);
            s.push_back(f.bytes_per_scroll);
            j.push_back(f.bytes_per_jump);
        }
        for (auto *v : {&b, &s, &j, &instructions[p.name]}) {
            std::erase_if(*v, [](double x) { return std::isnan(x); });
            if (v->empty())
                continue;
            auto [lo, hi] = std::minmax_element(v->begin(), v->end());
            if (*lo != *hi)
                varied += "- " + p.name + ": a count ranged from " + format(*lo, 1) + " to " +
                          format(*hi, 1) + " across runs\n";
        }
    }
    if (!varied.empty())
        std::printf("\nCounts that varied between runs:\n\n%s", varied.c_str());
}

// Where the viewer's bytes go, beside the fewest bytes for the same screens.
void print_byte_mix(const program &viewer, run_table &runs, const byte_limits &limits)
{
    const run_figures &f = runs[viewer.name].front();  // byte counts do not vary between runs
    std::printf("\nWhere the bytes go (%s, and the fewest bytes for the same screens):\n\n"
                "| screen | text | colour and attributes | cursor and scrolling | other | total |\n"
                "|---|---:|---:|---:|---:|---:|\n",
                viewer.name.c_str());
    auto line = [](const char *what, const byte_mix &m) {
        std::printf("| %s | %s | %s | %s | %s | %s |\n", what, format(m.text, 1).c_str(),
                    format(m.colour, 1).c_str(), format(m.cursor, 1).c_str(),
                    format(m.other, 1).c_str(), format(total(m), 1).c_str());
    };
    line("first screen", f.first_screen_mix);
    line("first screen, fewest", limits.first_screen);
    line("one-line scroll", f.scroll_mix);
    line("one-line scroll, fewest", limits.per_scroll);
    line("10-line jump", f.jump_mix);
    line("10-line jump, fewest", limits.per_jump);
}

// What curses alone takes: start-up by itself, and the viewer's first screen and quit.
void print_floors(const options &opt, const std::vector<std::string> &page,
                  const std::string &dir, const text_area &area)
{
    std::printf("\nInstructions under curses alone (bench/curses_floor: the viewer's curses calls "
                "and nothing else):\n\n| build | curses start-up and end | start, first screen "
                "and quit |\n|---|---:|---:|\n");
    for (const auto &[name, path] : opt.floors) {
        std::optional<long long> start = count_instructions_to_exit({path}, dir, opt.valgrind);
        program floor{name, {path, "bench"}, area, "j", "J", " "};
        std::optional<long long> screen = count_instructions(floor, page, dir, opt.valgrind);
        std::printf("| %s | %s | %s |\n", name.c_str(),
                    format(start ? static_cast<double>(*start) : NAN, 0).c_str(),
                    format(screen ? static_cast<double>(*screen) : NAN, 0).c_str());
    }
}

}  // namespace

int main(int argc, char **argv)
{
    const options opt = parse_options(argc, argv);
    const std::vector<std::string> page = make_page();
    temp_dir dir;
    fs::create_directory(dir.path + "/help");
    // The viewer passes over a page file's first line, and a final line end would make a
    // 401st, empty page line: so a title line first and no line end after the last line.
    write_file(dir.path + "/help/bench.ifo", "Benchmark page\n" + join(page, "\n"));
    write_file(dir.path + "/bench.txt", join(page, "\n") + "\n");

    std::vector<program> programs = {
        {"tarvelhelp", {opt.viewer, "bench"}, VIEWER_AREA, "j", "J", " ", true},
    };
    for (const auto &[name, path] : opt.extra)
        programs.push_back({name, {path, "bench"}, VIEWER_AREA, "j", "J", " ", true});
    const size_t less_index = programs.size();
    programs.push_back({"less", {opt.less, "bench.txt"}, {0, 0, 23, 80}, "j", "10j", "q"});
    // dialog sizes its box to the screen (0 0); the text sits inside the box's border and a
    // blank margin, above its button row. The down key is what the terminal sends for it.
    programs.push_back({"dialog --textbox",
                        {opt.dialog, "--textbox", "bench.txt", "0", "0"},
                        {1, 2, 19, 75},
                        "\033OB",
                        "",
                        "\r",
                        false});

    try {
        const byte_limits limits = viewer_limits(page);  // checked before anything is timed
        // One round first that counts for nothing: it brings every program and its files
        // into the page cache, so the first measured turn is not the only cold one.
        for (const program &p : programs)
            run_once(p, page, dir.path);
        std::map<std::string, std::vector<run_figures>> runs;
        for (int rep = 0; rep < opt.repeats; ++rep)
            for (size_t k = 0; k < programs.size(); ++k) {
                const program &p = programs[(k + rep) % programs.size()];
                runs[p.name].push_back(run_once(p, page, dir.path));
            }
        std::map<std::string, std::vector<double>> instructions;
        for (int rep = 0; rep < opt.callgrind_repeats; ++rep)
            for (const program &p : programs)
                if (auto n = count_instructions(p, page, dir.path, opt.valgrind))
                    instructions[p.name].push_back(static_cast<double>(*n));

        print_table(programs, less_index, runs, instructions, limits);
        print_notes(opt, programs, runs, instructions, join(page, "\n").size() + 1);
        print_byte_mix(programs[0], runs, limits);
        if (opt.callgrind_repeats > 0 && !opt.floors.empty())
            print_floors(opt, page, dir.path, VIEWER_AREA);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}

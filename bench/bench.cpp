// Benchmark driver: the viewer's builds, less and dialog --textbox on one generated page, one
// record a run. bench/run builds the programs, runs this and turns the records into tables.
//
// Each program runs in a pseudo-terminal of 80x24 with a fixed TERM and locale through the
// screen tests' terminal core, so every figure is taken on a screen that has been checked:
// the first screen must show the page's first lines where the program shows text, every
// scroll must move them by exactly the lines asked for, and a viewer's whole screen is
// checked cell by cell. Each run is one record, a line of JSON on standard output:
//   {"record":"run", ...}           time from the fork to the first complete screen, the CPU
//                                   time the program took for it, the bytes written for the
//                                   first screen, per one-line scroll and per ten-line jump
//                                   (each split by what they are spent on), peak memory
//   {"record":"instructions", ...}  instructions from start to the first screen and quit,
//                                   under callgrind
//   {"record":"floor", ...}         the same for bench/curses_floor: curses alone
//   {"record":"limit", ...}         the fewest bytes the viewer's screens need, built as byte
//                                   streams and checked on a screen of their own
// and "setup" and "program" records say what was run. The programs take turns within each
// repeat, and the turn order rotates, so a machine that slows down part-way through slows all
// of them alike. Nothing here passes or fails on a time: the exit status says only whether
// the screens were right.
#include "terminal.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using screen::milliseconds;
using steady = std::chrono::steady_clock;

constexpr int SCREEN_ROWS = 24;
constexpr int SCREEN_COLS = 80;
constexpr const char *TERM = "xterm-256color";
constexpr const char *LOCALE = "C.UTF-8";

constexpr int PAGE_LINES = 400; // the viewer's line table holds 400 page lines
constexpr int MAX_LINE = 75;    // the viewer's longest page line
constexpr std::uint64_t PAGE_SEED = 0x7a2f5e11c0ffee01ULL; // the same page on every run

constexpr int ONE_LINE_SCROLLS = 50;
constexpr int LONG_JUMPS = 10;
constexpr int LONG_STEP = 10;

// Silence after which a program is taken to be waiting for a key. A program answering a key
// writes within a few milliseconds; a screen that has settled stays so.
constexpr milliseconds SETTLE_QUIET = 120ms;
// Silence after a key's screen has appeared, so that nothing of it is still on its way when
// the next key goes out (curses would see that key as typeahead and draw less).
constexpr milliseconds KEY_QUIET = 25ms;
constexpr milliseconds DEADLINE = 10s;            // a working program is far quicker
constexpr milliseconds CALLGRIND_DEADLINE = 120s; // valgrind runs programs ~50 times slower
constexpr milliseconds CALLGRIND_QUIET = 500ms;

// ---------------------------------------------------------------------------------------------
// The page

// Common short words; lines are filled with them up to a random length, so the page looks like
// prose, wraps nowhere, and every line differs from every other.
constexpr const char *WORDS[] = {
    "the",   "of",    "and",   "to",     "in",    "a",     "is",     "that",  "for",    "it",
    "as",    "with",  "was",   "on",     "be",    "by",    "at",     "this",  "which",  "or",
    "from",  "are",   "an",    "have",   "not",   "but",   "they",   "his",   "had",    "you",
    "one",   "were",  "all",   "we",     "there", "can",   "been",   "has",   "their",  "more",
    "if",    "will",  "would", "so",     "what",  "when",  "who",    "no",    "out",    "up",
    "some",  "time",  "sword", "potion", "level", "north", "scroll", "ring",  "armour", "gold",
};

std::uint64_t next_random(std::uint64_t &state) // xorshift64*: small, fixed, portable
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

std::string join(const std::vector<std::string> &lines, const char *sep)
{
    std::string s;
    for (size_t i = 0; i < lines.size(); ++i)
        s += (i ? sep : "") + lines[i];
    return s;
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
    std::string long_jump_key; // empty: the program has no ten-line jump
    std::string quit_key;
    bool is_viewer = false; // its whole screen is checked, not only its text
};

// ---------------------------------------------------------------------------------------------
// Records

// A line of JSON built field by field; numbers that are not numbers are written as null.
class record {
  public:
    explicit record(std::string_view kind) { text_ = "{\"record\":" + quoted(kind); }
    record &add(std::string_view key, std::string_view value)
    {
        text_ += "," + quoted(key) + ":" + quoted(value);
        return *this;
    }
    record &add(std::string_view key, const char *value) { return add(key, std::string_view(value)); }
    record &add(std::string_view key, double value)
    {
        char buf[64];
        if (std::isnan(value))
            std::snprintf(buf, sizeof buf, "null");
        else
            std::snprintf(buf, sizeof buf, "%.10g", value);
        text_ += "," + quoted(key) + ":" + buf;
        return *this;
    }
    record &add_raw(std::string_view key, std::string_view json)
    {
        text_ += "," + quoted(key) + ":" + std::string(json);
        return *this;
    }
    void print() const { std::cout << text_ << "}" << std::endl; }

    static std::string quoted(std::string_view s)
    {
        std::string out = "\"";
        for (unsigned char c : s) {
            if (c == '"' || c == '\\') {
                out += '\\';
                out += char(c);
            } else if (c < 0x20) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", c);
                out += buf;
            } else {
                out += char(c);
            }
        }
        return out + "\"";
    }

  private:
    std::string text_;
};

// ---------------------------------------------------------------------------------------------
// What the bytes are spent on

struct byte_mix {
    double text = 0;
    double colour = 0; // SGR, and the character-set designation that is part of a reset
    double cursor = 0; // moves, scroll regions, scrolling, line insertion and deletion
    double other = 0;  // modes, clears, window titles
};

byte_mix scaled(byte_mix m, double by)
{
    m.text *= by;
    m.colour *= by;
    m.cursor *= by;
    m.other *= by;
    return m;
}

byte_mix operator+(byte_mix a, const byte_mix &b)
{
    a.text += b.text;
    a.colour += b.colour;
    a.cursor += b.cursor;
    a.other += b.other;
    return a;
}

std::string json_of(const byte_mix &m)
{
    char buf[160];
    std::snprintf(buf, sizeof buf, "{\"text\":%.10g,\"colour\":%.10g,\"cursor\":%.10g,\"other\":%.10g}",
                  m.text, m.colour, m.cursor, m.other);
    return buf;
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

// What the viewer shows with page line first at the top, as the user sees it: every
// character, every background black, and the foreground of every cell that is not blank.
// Empty if it is right; otherwise where it is wrong.
std::string viewer_screen_problem(const screen::screen_model &s, const std::vector<std::string> &page,
                                  int first)
{
    namespace colour = screen::colour;
    for (int r = 0; r < SCREEN_ROWS; ++r)
        for (int c = 0; c < SCREEN_COLS; ++c) {
            char want = ' ';
            int fg = colour::WHITE; // colour pair 0 after start_color: the text and the title
            const bool frame_row = r == FRAME_TOP || r == FRAME_BOTTOM;
            const bool frame_col = c == LEFT_FRAME || c == RIGHT_FRAME;
            if (frame_row && frame_col) {
                want = '+';
                fg = colour::RED;
            } else if (frame_row && c > LEFT_FRAME && c < RIGHT_FRAME) {
                want = '-';
                fg = colour::RED;
            } else if (frame_col && r > FRAME_TOP && r < FRAME_BOTTOM) {
                want = '|';
                fg = colour::RED;
            } else if (r == TITLE_ROW && c >= TITLE_COL && c - TITLE_COL < int(TITLE.size())) {
                want = TITLE[c - TITLE_COL];
            } else if (r >= TEXT_TOP && r < TEXT_TOP + TEXT_ROWS && c >= TEXT_COL) {
                const std::string &line = page[first + r - TEXT_TOP];
                if (c - TEXT_COL < int(line.size()))
                    want = line[c - TEXT_COL];
            }
            const screen::screen_cell cell = s.cell(r, c);
            if (cell.text != std::string(1, want) || cell.bg != colour::BLACK ||
                (want != ' ' && cell.fg != fg))
                return "row " + std::to_string(r) + ", column " + std::to_string(c) + ": want '" +
                       want + "' " + (fg == colour::RED ? "red" : "white") + " on black, got '" +
                       cell.text + "'";
        }
    return {};
}

// The fewest bytes, built as the bytes themselves from xterm-256color's own strings: cup, hpa,
// cuf, cr and cud1 for moves; csr with ind or indn, or dl with il, whichever is shorter, to move
// the text rows; setaf for each colour change (every cell has a black background, set once
// before the clear); smcup and a clear once at the start. Every screen ends on a red frame
// cell, so the next one starts in red. Nothing is spent on where the cursor rests, on
// attributes at the end, or on giving the terminal back. Fed to a screen of its own, each
// stream must give the viewer's own screen (viewer_screen_problem), so the limits are real
// screens.

std::string sequence(int n, char final) // ESC [ n X, with the 1 left out as the terminal allows
{
    return "\033[" + (n == 1 ? std::string() : std::to_string(n)) + final;
}
std::string cup(int row, int col) // 0-based in, 1-based on the wire
{
    return "\033[" + std::to_string(row + 1) + ";" + std::to_string(col + 1) + "H";
}
std::string hpa(int col)
{
    return "\033[" + std::to_string(col + 1) + "G";
}
std::string cuf(int n)
{
    return sequence(n, 'C');
}
std::string csr(int top, int bottom)
{
    return "\033[" + std::to_string(top + 1) + ";" + std::to_string(bottom + 1) + "r";
}
constexpr std::string_view SMCUP = "\033[?1049h";
constexpr std::string_view CLEAR = "\033[H\033[2J";
constexpr std::string_view SETAF_RED = "\033[31m";
constexpr std::string_view SETAF_WHITE = "\033[37m";
constexpr std::string_view SETAB_BLACK = "\033[40m";
constexpr std::string_view NEXT_ROW_SECOND_COLUMN = "\r\n\033[C"; // cr, cud1, cuf1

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

// The limits for the viewer's first screen, 50 one-line scrolls and 10 ten-line jumps, each
// stream checked on a screen of its own; one record each.
void print_limits(const std::vector<std::string> &page)
{
    screen::screen_model s(SCREEN_ROWS, SCREEN_COLS);
    auto feed = [&](const std::string &bytes, int first) {
        s.feed(bytes);
        std::string problem = viewer_screen_problem(s, page, first);
        if (!problem.empty())
            throw std::logic_error("the byte limit's own screen is wrong at line " +
                                   std::to_string(first) + ": " + problem);
        return classify(bytes);
    };
    int first = 0;
    const byte_mix first_screen = feed(first_screen_stream(page), first);
    byte_mix scrolls, jumps;
    for (int i = 0; i < ONE_LINE_SCROLLS; ++i) {
        first += 1;
        scrolls = scrolls + feed(scroll_stream(page, first, 1), first);
    }
    for (int i = 0; i < LONG_JUMPS; ++i) {
        first += LONG_STEP;
        jumps = jumps + feed(scroll_stream(page, first, LONG_STEP), first);
    }
    record("limit").add("screen", "first screen").add_raw("bytes", json_of(first_screen)).print();
    record("limit")
        .add("screen", "one-line scroll")
        .add_raw("bytes", json_of(scaled(scrolls, 1.0 / ONE_LINE_SCROLLS)))
        .print();
    record("limit")
        .add("screen", "10-line jump")
        .add_raw("bytes", json_of(scaled(jumps, 1.0 / LONG_JUMPS)))
        .print();
}

// ---------------------------------------------------------------------------------------------
// One run of one program

screen::run_options options_for(const std::vector<std::string> &argv)
{
    screen::run_options o;
    o.program = argv.at(0);
    o.rows = SCREEN_ROWS;
    o.cols = SCREEN_COLS;
    o.term = TERM;
    o.lang = LOCALE;
    o.lc_all = LOCALE;
    return o;
}

[[noreturn]] void fail_run(const program &p, const std::string &what, screen::terminal &t)
{
    throw std::runtime_error(p.name + ": " + what + "\nscreen:\n" + t.grid_text() +
                             t.describe_state());
}

// The cells of a row from column left on, one character each, '?' for one beyond ASCII.
std::string cells_text(const screen::screen_model &s, int row, int left, int width)
{
    std::string text;
    for (int c = left; c < left + width; ++c) {
        const std::string cell = s.cell(row, c).text;
        text += cell.size() == 1 ? cell[0] : '?';
    }
    return text;
}

// Whether the text area shows page lines first to first + rows - 1.
bool shows_lines(const screen::screen_model &s, const text_area &area,
                 const std::vector<std::string> &page, int first)
{
    for (int r = 0; r < area.rows; ++r) {
        std::string want = first + r < static_cast<int>(page.size()) ? page[first + r] : "";
        want.resize(size_t(area.width), ' ');
        if (cells_text(s, area.top + r, area.left, area.width) != want)
            return false;
    }
    return true;
}

// What is wrong with the screen for page line first at the top: the viewer's whole screen,
// another program's text. Empty if it is right.
std::string screen_problem(const screen::screen_model &s, const program &p,
                           const std::vector<std::string> &page, int first)
{
    if (p.is_viewer)
        return viewer_screen_problem(s, page, first);
    if (!shows_lines(s, p.area, page, first))
        return "the text does not show page line " + std::to_string(first + 1) + " at the top";
    return {};
}

// Wait for the screen with page line first at the top, then for the program to go quiet, and
// check that it stayed so. The viewer's curses sends a screen in several writes (it flushes at
// every cursor move), so a stall part-way through one is waited out, not taken for its end.
void wait_for_screen(screen::terminal &t, const program &p, const std::vector<std::string> &page,
                     int first, milliseconds quiet, milliseconds deadline, const std::string &when)
{
    auto right = [&] { return screen_problem(t.screen(), p, page, first).empty(); };
    if (!t.wait_until(right, deadline))
        fail_run(p, when + ": " + screen_problem(t.screen(), p, page, first), t);
    if (!t.wait_until_quiet(quiet, deadline))
        fail_run(p, when + ": it kept writing", t);
    if (std::string problem = screen_problem(t.screen(), p, page, first); !problem.empty())
        fail_run(p, when + ", once quiet: " + problem, t);
}

// The moment the terminal first showed the screen it shows now: what arrived is fed again, one
// read at a time, to a fresh screen until it matches.
steady::time_point first_shown(const screen::terminal &t)
{
    const std::vector<screen::screen_cell> settled = t.screen().cells();
    screen::screen_model replay(t.rows(), t.cols());
    size_t fed = 0;
    for (const auto &a : t.arrivals()) {
        replay.feed(std::string_view(t.output()).substr(fed, a.end - fed));
        fed = a.end;
        if (replay.cells() == settled)
            return a.when;
    }
    return t.arrivals().empty() ? t.started() : t.arrivals().back().when;
}

// CPU time the program has used so far, user and system.
double cpu_seconds(pid_t pid)
{
    clockid_t clock;
    timespec ts{};
    if (clock_getcpuclockid(pid, &clock) != 0 || clock_gettime(clock, &ts) != 0)
        return NAN;
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

// Peak resident memory in KiB: the kernel's high-water mark, which exec resets, so nothing of
// this driver counts.
double peak_rss_kib(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return static_cast<double>(std::strtol(line.c_str() + 6, nullptr, 10));
    return NAN;
}

// Press key count times, each time waiting for the text to move by step lines; what was
// written, per key.
byte_mix measure_keys(screen::terminal &t, const program &p, const std::vector<std::string> &page,
                      const std::string &key, int count, int step, int &first)
{
    const size_t before = t.bytes_out();
    for (int i = 0; i < count; ++i) {
        t.send(key);
        first += step;
        wait_for_screen(t, p, page, first, KEY_QUIET, DEADLINE,
                        "after key " + std::to_string(i + 1) + " of " + std::to_string(count));
    }
    return scaled(classify(std::string_view(t.output()).substr(before)), 1.0 / count);
}

// One run: its record when print, else (the round that warms the caches) nothing.
void run_once(const program &p, const std::vector<std::string> &page, const std::string &dir,
              int repeat, bool print)
{
    screen::terminal t(dir, {p.argv.begin() + 1, p.argv.end()}, options_for(p.argv));
    wait_for_screen(t, p, page, 0, SETTLE_QUIET, DEADLINE, "the first screen");
    const double first_screen_ms =
        std::chrono::duration<double, std::milli>(first_shown(t) - t.started()).count();
    const double cpu_ms = cpu_seconds(t.pid()) * 1000;
    const byte_mix first_screen = classify(t.output());

    int first = 0;
    const byte_mix scroll = measure_keys(t, p, page, p.one_line_key, ONE_LINE_SCROLLS, 1, first);
    std::optional<byte_mix> jump;
    if (!p.long_jump_key.empty())
        jump = measure_keys(t, p, page, p.long_jump_key, LONG_JUMPS, LONG_STEP, first);
    const double peak_mib = peak_rss_kib(t.pid()) / 1024;

    t.send(p.quit_key);
    if (t.wait_exit(DEADLINE) != screen::exited_with(0))
        fail_run(p, "did not exit with status 0 after its quit key", t);
    if (!print)
        return;
    record("run")
        .add("program", p.name)
        .add("repeat", repeat)
        .add("first_screen_ms", first_screen_ms)
        .add("cpu_ms", cpu_ms)
        .add("peak_rss_mib", peak_mib)
        .add_raw("first_screen", json_of(first_screen))
        .add_raw("per_scroll", json_of(scroll))
        .add_raw("per_jump", jump ? json_of(*jump) : "null")
        .print();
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

std::vector<std::string> under_callgrind(const std::string &valgrind, const std::string &dir,
                                         const std::vector<std::string> &argv)
{
    std::vector<std::string> all = {valgrind, "--tool=callgrind",
                                    "--callgrind-out-file=" + dir + "/callgrind.out",
                                    "--log-file=" + dir + "/valgrind.log"};
    all.insert(all.end(), argv.begin(), argv.end());
    return all;
}

// Instructions from start to the first screen and quit. Callgrind counts every instruction
// the program executes, the dynamic loader included, so the count does not depend on the load
// of the machine.
double count_instructions(const program &p, const std::vector<std::string> &page,
                          const std::string &dir, const std::string &valgrind)
{
    fs::remove(dir + "/callgrind.out");
    const std::vector<std::string> argv = under_callgrind(valgrind, dir, p.argv);
    {
        screen::terminal t(dir, {argv.begin() + 1, argv.end()}, options_for(argv));
        wait_for_screen(t, p, page, 0, CALLGRIND_QUIET, CALLGRIND_DEADLINE,
                        "under callgrind, the first screen");
        t.send(p.quit_key);
        if (t.wait_exit(CALLGRIND_DEADLINE) != screen::exited_with(0))
            fail_run(p, "under callgrind, did not exit after its quit key", t);
    }
    auto n = read_callgrind_total(dir + "/callgrind.out");
    return n ? static_cast<double>(*n) : NAN;
}

// Instructions of a program that ends by itself, showing nothing that can be checked.
double count_instructions_to_exit(const std::string &path, const std::string &dir,
                                  const std::string &valgrind)
{
    fs::remove(dir + "/callgrind.out");
    const std::vector<std::string> argv = under_callgrind(valgrind, dir, {path});
    {
        screen::terminal t(dir, {argv.begin() + 1, argv.end()}, options_for(argv));
        if (t.wait_exit(CALLGRIND_DEADLINE) != screen::exited_with(0))
            throw std::runtime_error(path + ": under callgrind, did not exit with status 0");
    }
    auto n = read_callgrind_total(dir + "/callgrind.out");
    return n ? static_cast<double>(*n) : NAN;
}

// ---------------------------------------------------------------------------------------------
// The command line

struct options {
    std::vector<std::pair<std::string, std::string>> viewers; // name, path
    std::vector<std::pair<std::string, std::string>> floors;  // name, path: curses_floor
    std::string less = "/usr/bin/less";
    std::string dialog = "/usr/bin/dialog";
    std::string valgrind = "/usr/bin/valgrind";
    int repeats = 7;
    int callgrind_repeats = 2;
};

[[noreturn]] void usage(const char *argv0)
{
    std::fprintf(stderr,
                 "usage: %s --viewer NAME=PATH [--viewer NAME=PATH ...] [--floor NAME=PATH ...]\n"
                 "          [--less PATH] [--dialog PATH] [--valgrind PATH]\n"
                 "          [--repeats N] [--callgrind-repeats N]\n"
                 "Prints one JSON record a line; exit status 1 if a screen was wrong.\n",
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
        if (a == "--less")
            o.less = value();
        else if (a == "--dialog")
            o.dialog = value();
        else if (a == "--valgrind")
            o.valgrind = value();
        else if (a == "--repeats")
            o.repeats = std::max(1, std::atoi(value().c_str()));
        else if (a == "--callgrind-repeats")
            o.callgrind_repeats = std::max(0, std::atoi(value().c_str()));
        else if (a == "--viewer" || a == "--floor") {
            std::string v = value();
            size_t eq = v.find('=');
            if (eq == std::string::npos)
                usage(argv[0]);
            (a == "--viewer" ? o.viewers : o.floors).push_back({v.substr(0, eq), v.substr(eq + 1)});
        } else
            usage(argv[0]);
    }
    if (o.viewers.empty())
        usage(argv[0]);
    // The programs start in a directory of their own, so relative paths would name nothing.
    for (std::string *path : {&o.less, &o.dialog, &o.valgrind})
        *path = fs::absolute(*path).string();
    for (auto *list : {&o.viewers, &o.floors})
        for (auto &[name, path] : *list)
            path = fs::absolute(path).string();
    return o;
}

std::string key_name(const std::string &k)
{
    if (k.empty())
        return "none";
    if (k == "\033OB")
        return "Down (ESC O B)";
    if (k == "\r")
        return "Enter";
    if (k == " ")
        return "space";
    return "`" + k + "`";
}

std::string shell_words(const std::vector<std::string> &argv)
{
    std::string s;
    for (size_t i = 0; i < argv.size(); ++i) {
        const std::string a = i == 0 ? fs::path(argv[i]).filename().string() : argv[i];
        bool plain = !a.empty() && a.find_first_of(" \t'\"\\$`") == std::string::npos;
        s += (s.empty() ? "" : " ") + (plain ? a : "'" + a + "'");
    }
    return s;
}

} // namespace

int main(int argc, char **argv)
{
    const options opt = parse_options(argc, argv);
    const std::vector<std::string> page = make_page();
    screen::temp_dir dir("tarvelhelp-bench");
    // The viewer passes over a page file's first line, and a final line end would make a
    // 401st, empty page line: so a title line first and no line end after the last line.
    dir.write_file("help/bench.ifo", "Benchmark page\n" + join(page, "\n"));
    dir.write_file("bench.txt", join(page, "\n") + "\n");

    std::vector<program> programs;
    for (const auto &[name, path] : opt.viewers)
        programs.push_back({name, {path, "bench"}, VIEWER_AREA, "j", "J", " ", true});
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
        record("setup")
            .add("page_lines", PAGE_LINES)
            .add("max_line", MAX_LINE)
            .add("page_bytes", double(join(page, "\n").size() + 1))
            .add("rows", SCREEN_ROWS)
            .add("cols", SCREEN_COLS)
            .add("term", TERM)
            .add("locale", LOCALE)
            .add("repeats", opt.repeats)
            .add("callgrind_repeats", opt.callgrind_repeats)
            .add("one_line_scrolls", ONE_LINE_SCROLLS)
            .add("long_jumps", LONG_JUMPS)
            .print();
        for (const program &p : programs)
            record("program")
                .add("name", p.name)
                .add("viewer", p.is_viewer ? 1.0 : 0.0)
                .add("command", shell_words(p.argv))
                .add("keys", key_name(p.one_line_key) + ", " + key_name(p.long_jump_key) + ", " +
                                 key_name(p.quit_key))
                .print();
        print_limits(page); // checked before anything is timed
        // One round first that counts for nothing: it brings every program and its files
        // into the page cache, so the first measured turn is not the only cold one.
        for (const program &p : programs)
            run_once(p, page, dir.path(), 0, false);
        for (int rep = 0; rep < opt.repeats; ++rep)
            for (size_t k = 0; k < programs.size(); ++k)
                run_once(programs[(k + rep) % programs.size()], page, dir.path(), rep + 1, true);
        for (int rep = 0; rep < opt.callgrind_repeats; ++rep)
            for (const program &p : programs)
                record("instructions")
                    .add("program", p.name)
                    .add("count", count_instructions(p, page, dir.path(), opt.valgrind))
                    .print();
        if (opt.callgrind_repeats > 0)
            for (const auto &[name, path] : opt.floors) {
                const program floor{name, {path, "bench"}, VIEWER_AREA, "j", "J", " ", true};
                record("floor")
                    .add("build", name)
                    .add("startup", count_instructions_to_exit(path, dir.path(), opt.valgrind))
                    .add("first_screen", count_instructions(floor, page, dir.path(), opt.valgrind))
                    .print();
            }
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}

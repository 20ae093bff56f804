// Screen tests of the Windows viewer (PDCurses on the Windows console), run under wine in the
// harness's pseudo-terminal.
//
// Keys: wine passes keys typed into its pseudo-terminal to a program that reads the console
// and waits, but not to one that polls it, as PDCurses does. So the viewer runs under
// console_keys, a Windows helper in the same console, which types into the console's input
// queue the keys that a test appends to the file "keys".
//
// The screen: under wine the console has no window, so PDCurses takes it for Windows Terminal
// and sets colours with escape sequences, written with ENABLE_VIRTUAL_TERMINAL_PROCESSING on.
// Wine 8's console does not process them: it keeps them as characters in its screen buffer
// (ReadConsoleOutputCharacterW shows "\x1b[31m" in five cells, every cell in the console's
// white) and sends those cells on to the terminal with the rest, where they act as colour
// changes of their own. So on every row where PDCurses changed colour, the cells after the
// sequence stand five columns out in wine's buffer and those pushed past the row's end are
// lost: the frame's top-left corner, a stray "m1" near the right edge (the end of a sequence),
// the right frame one column out, a contents entry's marker gone; and the colours that the
// terminal shows are wine's, not the viewer's. PDCurses itself writes every cell right: wine's
// console trace (WINEDEBUG=trace+console) holds each call that it makes (the text and the
// cursor position of each write), and those calls, played back here, give the screen exactly.
//
// So each screen is checked twice: exactly, colours included, as the viewer's console calls
// draw it; and as the terminal shows it, on every row into which no escape sequence was
// written (the title, the bottom edge, blank page rows, rows drawn in one colour).
#include "harness.h"
#include "screens.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#if !defined(WINE_BIN) || !defined(VIEWER_EXE) || !defined(CONSOLE_KEYS_EXE) || !defined(DEFAULT_WINE_PREFIX)
#error "WINE_BIN, VIEWER_EXE and CONSOLE_KEYS_EXE must name wine and the Windows build's programs"
#endif

using namespace screen;

namespace {

using namespace std::string_literals;
using std::chrono::steady_clock;

constexpr int ROWS = 24;
constexpr int COLS = 80;
constexpr unsigned VIRTUAL_TERMINAL_PROCESSING = 0x4;  // a console mode flag
constexpr milliseconds WINE_DEADLINE = 15000ms;        // wine's start comes on top of the viewer's
const std::string SKIPPED_ROW = "(not compared: an escape sequence was written into this row)";

std::string to_utf8(char32_t c)
{
    std::string out;
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
    return out;
}

// A string as wine's trace writes it, from just after its opening quote; *end is set after its
// closing quote. Wine writes \n, \r, \t, \\ and \" for those characters, \xHH for any other byte
// of a "..." string that is not printable ASCII, and \HHHH for such a character of an L"..."
// string.
std::u32string unquote_trace_string(std::string_view text, size_t *end)
{
    std::u32string out;
    size_t i = 0;
    auto read_hex = [&](size_t digits) {
        char32_t value = 0;
        for (size_t n = 0; n < digits && i < text.size() && hex_digit(text[i]) >= 0; ++n, ++i)
            value = value * 16 + char32_t(hex_digit(text[i]));
        return value;
    };
    while (i < text.size() && text[i] != '"') {
        if (text[i] != '\\') {
            out += char32_t((unsigned char)text[i++]);
            continue;
        }
        ++i;
        const char kind = i < text.size() ? text[i] : '\0';
        if (kind == 'n' || kind == 'r' || kind == 't') {
            out += kind == 'n' ? U'\n' : kind == 'r' ? U'\r' : U'\t';
            ++i;
        } else if (kind == 'x') {
            ++i;
            out += read_hex(2);
        } else if (hex_digit(kind) >= 0) {
            out += read_hex(4);
        } else {
            out += char32_t((unsigned char)kind);
            ++i;
        }
    }
    *end = i + 1;
    return out;
}

struct console_cell {
    char32_t ch = U' ';
    int fg = colour::DEFAULT;
    int bg = colour::DEFAULT;
};

// The console as the viewer's own calls leave it, played back from wine's trace of them.
struct console_screen {
    std::array<std::array<console_cell, COLS>, ROWS> cells{};
    int x = 0;
    int y = 0;
    int fg = colour::DEFAULT;
    int bg = colour::DEFAULT;
    std::map<std::string, unsigned> modes;  // by handle
    std::array<bool, ROWS> escaped{};       // rows into which an escape sequence went
    std::string fault;                      // a trace line that could not be played

    // A character at the cursor. Without ENABLE_WRAP_AT_EOL_OUTPUT, which PDCurses leaves off
    // while it writes text, the last column takes every character that runs past it.
    void put(char32_t ch)
    {
        if (y < 0 || y >= ROWS || x < 0 || x >= COLS)
            return;
        cells[size_t(y)][size_t(x)] = {ch, fg, bg};
        if (x < COLS - 1)
            ++x;
    }

    void set_colours(const std::string &params)
    {
        std::vector<int> codes;
        std::stringstream in(params);
        for (std::string code; std::getline(in, code, ';');)
            codes.push_back(code.empty() ? 0 : std::stoi(code));
        if (codes.empty())
            codes.push_back(0);
        for (size_t i = 0; i < codes.size(); ++i) {
            const int c = codes[i];
            if (c == 0) {
                fg = bg = colour::DEFAULT;
            } else if (c >= 30 && c <= 37) {
                fg = c - 30;
            } else if (c >= 40 && c <= 47) {
                bg = c - 40;
            } else if (c >= 90 && c <= 97) {
                fg = c - 90 + 8;
            } else if (c >= 100 && c <= 107) {
                bg = c - 100 + 8;
            } else if (c == 39) {
                fg = colour::DEFAULT;
            } else if (c == 49) {
                bg = colour::DEFAULT;
            } else if ((c == 38 || c == 48) && i + 2 < codes.size() && codes[i + 1] == 5) {
                (c == 38 ? fg : bg) = codes[i + 2];
                i += 2;
            }
        }
    }

    void write(const std::string &handle, const std::u32string &text)
    {
        const bool sequences = (modes[handle] & VIRTUAL_TERMINAL_PROCESSING) != 0;
        for (size_t i = 0; i < text.size(); ++i) {
            if (!sequences || text[i] != U'\x1b' || i + 1 >= text.size() || text[i + 1] != U'[') {
                put(text[i]);
                continue;
            }
            std::string params;
            size_t k = i + 2;
            for (; k < text.size() && (text[k] < 0x40 || text[k] > 0x7E); ++k)
                params += char(text[k]);
            if (k < text.size() && text[k] == U'm')
                set_colours(params);
            if (y >= 0 && y < ROWS)
                escaped[size_t(y)] = true;
            i = k;
        }
    }

    // One line of the trace; the lines of other calls and other channels are passed over.
    void play(const std::string &line)
    {
        const size_t at = line.find("trace:console:");
        if (at == std::string::npos)
            return;
        const std::string call = line.substr(at + 14);
        char handle[40] = "";
        if (call.starts_with("SetConsoleCursorPosition ")) {
            if (std::sscanf(call.c_str(), "SetConsoleCursorPosition %39s %d %d", handle, &x, &y) != 3)
                fault = line;
        } else if (call.starts_with("SetConsoleMode (")) {
            unsigned mode = 0;
            if (std::sscanf(call.c_str(), "SetConsoleMode (%39[^,],%x)", handle, &mode) == 2)
                modes[handle] = mode;
            else
                fault = line;
        } else if (call.starts_with("WriteConsoleA (") || call.starts_with("WriteConsoleW (")) {
            const size_t quote = call.find('"');
            const size_t comma = call.find(',');
            if (quote == std::string::npos || comma == std::string::npos) {
                fault = line;
                return;
            }
            size_t end = 0;
            const std::u32string text = unquote_trace_string(std::string_view(call).substr(quote + 1), &end);
            // The call's own count: a string that the trace cut short cannot be played.
            if (std::atoi(call.c_str() + quote + 1 + end + 1) != int(text.size()))
                fault = line;
            write(call.substr(15, comma - 15), text);
        } else if (call.starts_with("WriteConsoleOutputW (")) {
            // The trace gives the cells' place, not their content. PDCurses writes the
            // screen's last cell this way (so that the cursor cannot move past it); the
            // viewer leaves that cell blank.
            int left = 0, top = 0, right = 0, bottom = 0;
            if (std::sscanf(call.c_str(), "WriteConsoleOutputW (%*[^,],%*[^,],(%*d,%*d),(%*d,%*d),(%d,%dx%d,%d)",
                            &left, &top, &right, &bottom) != 4) {
                fault = line;
                return;
            }
            for (int r = std::max(top, 0); r <= std::min(bottom, ROWS - 1); ++r)
                for (int c = std::max(left, 0); c <= std::min(right, COLS - 1); ++c)
                    cells[size_t(r)][size_t(c)] = {U' ', fg, bg};
        }
    }

    std::vector<std::string> rows() const
    {
        std::vector<std::string> out;
        for (const auto &row : cells) {
            std::string text;
            for (const console_cell &cell : row)
                text += to_utf8(cell.ch);
            out.push_back(text);
        }
        return out;
    }

    ::testing::AssertionResult cells_look(const std::vector<pos> &where, look expected) const
    {
        std::string wrong;
        for (pos p : where) {
            const console_cell &cell = cells[size_t(p.row)][size_t(p.col)];
            if (cell.fg != expected.fg || cell.bg != expected.bg)
                wrong += " (" + std::to_string(p.row) + "," + std::to_string(p.col) + ") fg " +
                         std::to_string(cell.fg) + " bg " + std::to_string(cell.bg);
        }
        if (wrong.empty())
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "as the viewer drew them, these cells have other colours:" << wrong;
    }
};

std::string read_whole_file(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class wine_test : public screen_test {
  protected:
    // The viewer under wine, with PAGE as its argument, in the test's directory.
    session &start_viewer(const std::string &page)
    {
        const char *prefix = std::getenv("WINEPREFIX");
        run_options options;
        options.program = "/bin/sh";
        options.env = {{"WINEPREFIX", prefix != nullptr ? prefix : DEFAULT_WINE_PREFIX},
                       {"WINEDEBUG", "-all,trace+console"}};
        // The trace goes to a file of its own, so the program's standard error stays its own.
        return start({"-c", "exec \"$0\" \"$@\" 2>console.trace", WINE_BIN, CONSOLE_KEYS_EXE, "keys", VIEWER_EXE,
                      page},
                     options);
    }

    // Keys for console_keys to type, in order, after those sent before.
    void press(std::string_view keys)
    {
        std::ofstream out(dir.path() + "/keys", std::ios::binary | std::ios::app);
        out << keys;
    }

    console_screen drawn() const
    {
        console_screen screen;
        std::istringstream trace(read_whole_file(dir.path() + "/console.trace"));
        for (std::string line; std::getline(trace, line);)
            screen.play(line);
        return screen;
    }

    // Waits until the viewer has drawn GRID (from its console calls) and the terminal shows
    // it on the rows that wine does not spoil; fails at the deadline.
    ::testing::AssertionResult wait_for_wine_screen(session &s, std::string_view grid)
    {
        std::string error;
        const auto expected = parse_grid(grid, &error);
        if (!expected)
            return ::testing::AssertionFailure() << "malformed grid: " << error;
        const auto end = steady_clock::now() + WINE_DEADLINE;
        for (;;) {
            const auto left = std::chrono::duration_cast<milliseconds>(end - steady_clock::now());
            s.wait_until_quiet(DEFAULT_QUIET, std::max(left, 0ms));
            const console_screen screen = drawn();
            std::vector<std::string> shown = s.screen_text();
            std::vector<std::string> shown_expected = *expected;
            for (size_t r = 0; r < ROWS && r < shown.size(); ++r)
                if (screen.escaped[r])
                    shown[r] = shown_expected[r] = SKIPPED_ROW;
            const bool done = steady_clock::now() >= end || s.output_ended();
            if (!screen.fault.empty())
                return ::testing::AssertionFailure() << "cannot play this trace line: " << screen.fault;
            if (screen.rows() == *expected && shown == shown_expected)
                return ::testing::AssertionSuccess();
            if (done) {
                if (screen.rows() != *expected)
                    return ::testing::AssertionFailure() << "as the viewer drew it:\n"
                                                         << compare_rows(screen.rows(), 0, *expected);
                return ::testing::AssertionFailure() << "as the terminal shows it:\n"
                                                     << compare_rows(shown, 0, shown_expected);
            }
        }
    }
};

#define EXPECT_WINE_SCREEN(s, grid) SCREEN_CHECK_(ADD_FAILURE, wait_for_wine_screen((s), (grid)))
#define ASSERT_WINE_SCREEN(s, grid) SCREEN_CHECK_(FAIL, wait_for_wine_screen((s), (grid)))

const std::vector<std::string> INFO_LINES = numbered_lines("line", 30);

TEST_F(wine_test, an_info_page_scrolls_by_one_and_by_ten_lines)
{
    write_file("help/intro.ifo", info_file(INFO_LINES));
    session &s = start_viewer("intro");
    ASSERT_WINE_SCREEN(s, framed_screen(INFO_LINES));
    EXPECT_TRUE(drawn().cells_look(FRAME_CELLS, FRAME_LOOK));

    // 30 lines and the empty one after the last line feed: the last screen starts at line 11.
    const struct {
        const char *keys;
        size_t first;
    } steps[] = {{"j", 1}, {"J", 11}, {"j", 11}, {"K", 1}, {"k", 0}, {"k", 0}};
    for (const auto &step : steps) {
        SCOPED_TRACE("after "s + step.keys);
        press(step.keys);
        ASSERT_WINE_SCREEN(s, framed_screen(INFO_LINES, step.first));
    }
    press("h");
    EXPECT_EQ(s.wait_exit(WINE_DEADLINE), exited_with(0));
}

TEST_F(wine_test, a_contents_entry_opens_its_page_and_the_menu_comes_back_marked)
{
    // CR LF line ends, as a Windows editor writes them, read like LF ones.
    write_file("help/contents.cts", "C:1 0\r\nH:Tarvel help\r\nD:Intro\r\nL:intro\r\nD:Combat\r\nL:combat\r\n");
    write_file("help/intro.ifo", info_file({"Intro"}));
    write_file("help/combat.ifo", "Combat\r\nAttacking\r\nFleeing\r\n");
    session &s = start_viewer("contents");
    ASSERT_WINE_SCREEN(s, framed_screen({"Tarvel help", "> Intro", "  Combat"}));
    EXPECT_TRUE(drawn().cells_look({{3, MARKER_COL}}, MARKER_LOOK));

    press("j");
    ASSERT_WINE_SCREEN(s, framed_screen({"Tarvel help", "  Intro", "> Combat"}));
    press("l");
    ASSERT_WINE_SCREEN(s, framed_screen({"Attacking", "Fleeing"}));
    press("h");
    ASSERT_WINE_SCREEN(s, framed_screen({"Tarvel help", "  Intro", "> Combat"}));
    EXPECT_TRUE(drawn().cells_look({{4, MARKER_COL}}, MARKER_LOOK));
    press(" ");
    EXPECT_EQ(s.wait_exit(WINE_DEADLINE), exited_with(0));
}

TEST_F(wine_test, a_missing_page_shows_the_error_page_until_space)
{
    session &s = start_viewer("nosuch");
    ASSERT_WINE_SCREEN(s, ERROR_SCREEN);
    EXPECT_TRUE(drawn().cells_look(FRAME_CELLS, FRAME_LOOK));
    press("h\r");
    ASSERT_WINE_SCREEN(s, ERROR_SCREEN);
    press(" ");
    EXPECT_EQ(s.wait_exit(WINE_DEADLINE), exited_with(0));
}

// The Windows C library ends a text stream at its first byte 0x1A; page files are read so
// that it is an ordinary character, shown as ^Z, and the file goes on after it.
TEST_F(wine_test, a_byte_0x1a_mid_page_ends_nothing)
{
    write_file("help/ctrlz.ifo", "title\r\nbefore\x1a" "after\r\nthe line after it\r\n");
    session &s = start_viewer("ctrlz");
    ASSERT_WINE_SCREEN(s, framed_screen({"before^Zafter", "the line after it"}));
    press(" ");
    EXPECT_EQ(s.wait_exit(WINE_DEADLINE), exited_with(0));
}

// Only "/" separates directories in a page name: "docs\intro" has none, so it is looked for in
// the help directory (where Windows then takes the backslash as its own separator), never
// beside it, as "docs/intro" would be.
TEST_F(wine_test, a_backslash_does_not_make_a_directory_part)
{
    write_file("help/docs/intro.ifo", info_file({"in the help directory"}));
    write_file("docs/intro.ifo", info_file({"beside the help directory"}));
    session &s = start_viewer("docs\\intro");
    ASSERT_WINE_SCREEN(s, framed_screen({"in the help directory"}));
    press(" ");
    EXPECT_EQ(s.wait_exit(WINE_DEADLINE), exited_with(0));
}

}  // namespace

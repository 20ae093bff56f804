// The notice shown in place of the help while the terminal is too small for it.
#include "size_notice.h"

#include <curses.h>

#include <string>
#include <string_view>
#include <vector>

#include "geometry.h"

namespace tarvelhelp {

namespace {

constexpr int NEEDED_ROWS = HELP_WINDOW_TOP + HELP_WINDOW_ROWS;
constexpr int NEEDED_COLS = HELP_WINDOW_LEFT + HELP_WINDOW_COLS;

// The notice for a terminal of ROWS by COLS, in the words it can take, from
// the most to the fewest.
std::vector<std::string> write_notices(int rows, int cols)
{
    const std::string found = std::to_string(rows) + "x" + std::to_string(cols);
    const std::string needed = std::to_string(NEEDED_ROWS) + "x" + std::to_string(NEEDED_COLS);
    return {
        "The terminal is " + std::to_string(rows) + " rows by " + std::to_string(cols) +
            " columns; the help needs at least " + std::to_string(NEEDED_ROWS) + " rows by " +
            std::to_string(NEEDED_COLS) + " columns.",
        "Terminal too small: " + found + ", needs " + needed,
        found + "<" + needed,
    };
}

// TEXT broken at its blanks into lines of at most WIDTH characters; empty if
// one of its words is wider than that.
std::vector<std::string> wrap_text(std::string_view text, int width)
{
    std::vector<std::string> lines;
    std::string line;
    while (!text.empty()) {
        const std::size_t end = text.find(' ');
        const std::string_view word = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (static_cast<int>(word.size()) > width)
            return {};
        if (!line.empty() && static_cast<int>(line.size() + 1 + word.size()) > width) {
            lines.push_back(line);
            line.clear();
        }
        if (!line.empty())
            line += ' ';
        line += word;
    }
    lines.push_back(line);
    return lines;
}

// The lines of the first notice that fits ROWS by COLS; if none does, what
// fits of the shortest on the first row.
std::vector<std::string> lay_out_notice(int rows, int cols)
{
    const std::vector<std::string> notices = write_notices(rows, cols);
    for (const std::string &notice : notices) {
        std::vector<std::string> lines = wrap_text(notice, cols);
        if (!lines.empty() && static_cast<int>(lines.size()) <= rows)
            return lines;
    }
    return {notices.back().substr(0, static_cast<std::size_t>(cols))};
}

}  // namespace

void show_size_notice()
{
    const int rows = LINES;
    const int cols = COLS;
    if (rows <= 0 || cols <= 0)
        return;  // no room for a single character
    // The standard screen is sent first: left touched by the resize, the
    // next key read would refresh it over the notice.
    wnoutrefresh(stdscr);
    // A window of its own, so that nothing of the host's screen or of the
    // help's window is overwritten; the next repaint covers it.
    WINDOW *notice = newwin(rows, cols, 0, 0);
    if (notice == nullptr)
        return;
    const std::vector<std::string> lines = lay_out_notice(rows, cols);
    for (std::size_t i = 0; i < lines.size(); ++i)
        mvwaddnstr(notice, static_cast<int>(i), 0, lines[i].c_str(), cols);
    wnoutrefresh(notice);
    delwin(notice);
    doupdate();
}

}  // namespace tarvelhelp

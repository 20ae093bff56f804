// tarvelhelp: the game's help browser on its own, showing one page named on
// the command line.
#include <curses.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>

#include "browser.h"
#include "geometry.h"

namespace {

constexpr const char *TITLE = "dedazovade standalone helpfile viewer";
constexpr int TITLE_COLUMN = 21;
constexpr int MIN_COLOR_PAIRS = 8;  // pairs 1 to 7 must all exist

// {pair, foreground}; every pair has a black background.
constexpr short PALETTE[][2] = {
    {1, COLOR_RED},     // the frame
    {2, COLOR_BLUE},    // the contents-page marker
    {3, COLOR_MAGENTA}, {4, COLOR_GREEN}, {5, COLOR_YELLOW}, {6, COLOR_CYAN}, {7, COLOR_BLACK},
};

[[noreturn]] void print_usage(const char *program)
{
    std::fprintf(stderr, "This is tarvelhelp, the standalone version of the game\n");
    std::fprintf(stderr, "Tarvel's built-in helpfile browser.\n");
    std::fprintf(stderr, " Usage:\n");
    std::fprintf(stderr, "  %s helpfile\n", program);
    std::fprintf(stderr, " where helpfile may or may not have a directory specified,\n");
    std::fprintf(stderr, " and may or may not specify the file extension.\n");
    std::fprintf(stderr, " If the given file has a bad format or the wrong extension,\n");
    std::fprintf(stderr, " an error page is shown instead.\n");
    std::exit(1);
}

void init_palette()
{
    start_color();
    if (!has_colors() || COLOR_PAIRS < MIN_COLOR_PAIRS)
        return;
    for (const auto &row : PALETTE)
        init_pair(row[0], row[1], COLOR_BLACK);
}

}  // namespace

using namespace tarvelhelp;

int main(int argc, char **argv)
{
    if (argc != 2)
        print_usage(argv[0]);

    // Only the character set is taken from the environment: page text is
    // decoded and shown by it, and nothing here formats numbers, dates or
    // messages, so loading the other categories would be start-up work for
    // nothing.
    std::setlocale(LC_CTYPE, "");
    // initscr would end the process itself on a terminal it cannot use.
    if (newterm(nullptr, stdout, stdin) == nullptr) {
        std::fprintf(stderr, "Yarg! Dedazovade couldn't initialise the terminal display! Giving up.\n");
        std::exit(1);
    }
    if (LINES < HELP_WINDOW_TOP + HELP_WINDOW_ROWS || COLS < HELP_WINDOW_LEFT + HELP_WINDOW_COLS) {
        int rows = LINES;
        int cols = COLS;
        endwin();
        std::fprintf(stderr, "%s: the terminal is %d rows by %d columns; it needs at least %d rows by %d columns\n",
                     argv[0], rows, cols, HELP_WINDOW_TOP + HELP_WINDOW_ROWS, HELP_WINDOW_LEFT + HELP_WINDOW_COLS);
        std::exit(1);
    }
    init_palette();
    noecho();
    cbreak();

    wmove(stdscr, 0, TITLE_COLUMN);
    waddstr(stdscr, TITLE);
    wrefresh(stdscr);
    help_window = newwin(HELP_WINDOW_ROWS, HELP_WINDOW_COLS, HELP_WINDOW_TOP, HELP_WINDOW_LEFT);

    show_help_page(argv[1]);

    wrefresh(help_window);
    delwin(help_window);
    help_window = nullptr;
    touchwin(stdscr);
    wrefresh(stdscr);
    endwin();
    std::exit(0);
}

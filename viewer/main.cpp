// tarvelhelp: the game's help browser on its own, showing one page named on
// the command line.
#include <curses.h>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "browser.h"
#include "geometry.h"
#include "keypad.h"
#include "loader.h"
#include "terminal_signals.h"

namespace {

constexpr const char *TITLE = "dedazovade standalone helpfile viewer";
constexpr int TITLE_COLUMN = 21;
constexpr const char *START_FAILURE = "Yarg! Dedazovade couldn't initialise the terminal display! Giving up.\n";
constexpr int MIN_COLOR_PAIRS = 8;  // pairs 1 to 7 must all exist

// {pair, foreground}; every pair has a black background.
constexpr short PALETTE[][2] = {
    {tarvelhelp::FRAME_PAIR, COLOR_RED},
    {tarvelhelp::MARKER_PAIR, COLOR_BLUE},
    {3, COLOR_MAGENTA}, {4, COLOR_GREEN}, {5, COLOR_YELLOW}, {6, COLOR_CYAN}, {7, COLOR_BLACK},
};

// On standard error after a wrong command line; on standard output when asked for.
void print_usage(std::FILE *to, const char *program)
{
    std::fprintf(to, "This is tarvelhelp, the standalone version of the game\n");
    std::fprintf(to, "Tarvel's built-in helpfile browser.\n");
    std::fprintf(to, " Usage:\n");
    std::fprintf(to, "  %s helpfile\n", program);
    std::fprintf(to, " where helpfile may or may not have a directory specified,\n");
    std::fprintf(to, " and may or may not specify the file extension.\n");
    std::fprintf(to, " If the given file has a bad format or the wrong extension,\n");
    std::fprintf(to, " an error page is shown instead.\n");
}

// Asked for, the text must have reached standard output for a success: one
// written into a full disk is a failure, and says so.
[[noreturn]] void exit_after_output(const char *program)
{
    if (std::fflush(stdout) == 0 && !std::ferror(stdout))
        std::exit(0);
    const int error = errno;
    std::fprintf(stderr, "%s: cannot write to standard output: %s\n", program, std::strerror(error));
    std::exit(1);
}

// Whether the terminal can put the cursor on any cell: one that cannot (a
// "dumb" terminal, a printing one) would show one garbled line of each page.
bool can_address_cursor()
{
#ifdef NCURSES_VERSION
    const char *move = tigetstr("cup");
    return move != nullptr && move != reinterpret_cast<const char *>(-1);
#else
    return true;  // a console curses without terminfo always can
#endif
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
    // argv[0] is missing when the program was started with no arguments at all.
    const char *program = argc > 0 ? argv[0] : "tarvelhelp";
    if (argc != 2) {
        print_usage(stderr, program);
        std::exit(1);
    }
    // The two options that every program answers; any other argument, one
    // that begins with "-" included, is a page name.
    if (std::strcmp(argv[1], "--help") == 0) {
        print_usage(stdout, program);
        exit_after_output(program);
    }
    if (std::strcmp(argv[1], "--version") == 0) {
        std::printf("tarvelhelp %s\n", TARVELHELP_VERSION);
        exit_after_output(program);
    }

    // Only the character set is taken from the environment: page text is
    // decoded and shown by it, and nothing here formats numbers, dates or
    // messages, so loading the other categories would be start-up work for
    // nothing.
    std::setlocale(LC_CTYPE, "");
    // initscr would end the process itself on a terminal it cannot use.
    if (newterm(nullptr, stdout, stdin) == nullptr) {
        std::fputs(START_FAILURE, stderr);
        std::exit(1);
    }
    restore_terminal_on_signals();
    if (!can_address_cursor()) {
        end_curses();
        std::fputs(START_FAILURE, stderr);
        std::exit(1);
    }
    if (!does_help_window_fit()) {
        int rows = LINES;
        int cols = COLS;
        end_curses();
        std::fprintf(stderr, "%s: the terminal is %d rows by %d columns; it needs at least %d rows by %d columns\n",
                     argv[0], rows, cols, HELP_WINDOW_TOP + HELP_WINDOW_ROWS, HELP_WINDOW_LEFT + HELP_WINDOW_COLS);
        std::exit(1);
    }
    init_palette();
    noecho();
    cbreak();
    enable_keypad();

    wmove(stdscr, 0, TITLE_COLUMN);
    waddstr(stdscr, TITLE);
    wrefresh(stdscr);

    // The window, the one call of show_help_page with the argument, and the
    // title screen painted back: the same as for a host's help key. The size
    // was checked above, so only a window that curses could not make fails.
    if (!show_in_help_window(argv[1])) {
        end_curses();
        std::fputs(START_FAILURE, stderr);
        std::exit(1);
    }
    end_curses();
    std::exit(0);
}

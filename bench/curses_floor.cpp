// The floor under the viewer: what curses alone costs for the viewer's start, first screen and
// quit, with nothing of the viewer's own (no page reader, no resize copies, no text filter).
//
//   curses_floor          start curses, set up the colours, end curses: start-up alone
//   curses_floor NAME     show help/NAME.ifo as the viewer's first screen, wait for the space
//                         key, and give the terminal back as the viewer does
//
// The curses calls are the viewer's own, in the viewer's order (the locale's character set
// alone, the keypad's keys defined by the viewer's own code, the window cleared before and
// after the page, the cursor hidden and left alone while the page shows, each text run placed
// in one call), so the instructions that this takes are what no
// change to the viewer's code can remove while it draws through curses.
#include <curses.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "keypad.h"

namespace {

constexpr int TEXT_ROWS = 20;
constexpr int PAGE_COLS = 76;
constexpr int MAX_FILE = 64 * 1024;  // the bench page is 15 KB

char file[MAX_FILE];

void init_colours()
{
    start_color();
    if (!has_colors() || COLOR_PAIRS < 8)
        return;
    const short foregrounds[] = {COLOR_RED, COLOR_BLUE, COLOR_MAGENTA, COLOR_GREEN,
                                 COLOR_YELLOW, COLOR_CYAN, COLOR_BLACK};
    for (short pair = 1; pair <= 7; ++pair)
        init_pair(pair, foregrounds[pair - 1], COLOR_BLACK);
}

void draw_frame(WINDOW *w)
{
    wattrset(w, A_NORMAL);
    wattron(w, COLOR_PAIR(1));
    wmove(w, 0, 0);
    waddch(w, '+');
    whline(w, '-', PAGE_COLS);
    wmove(w, 21, 0);
    waddch(w, '+');
    whline(w, '-', PAGE_COLS);
    wmove(w, 1, 0);
    wvline(w, '|', TEXT_ROWS);
    wmove(w, 0, 77);
    waddch(w, '+');
    wmove(w, 1, 77);
    wvline(w, '|', TEXT_ROWS);
    wmove(w, 21, 77);
    waddch(w, '+');
    wattrset(w, A_NORMAL);
}

}  // namespace

int main(int argc, char **argv)
{
    std::setlocale(LC_CTYPE, "");
    if (newterm(nullptr, stdout, stdin) == nullptr)
        return 1;
    init_colours();
    if (argc < 2) {
        endwin();
        return 0;
    }
    noecho();
    cbreak();
    tarvelhelp::enable_keypad();
    wmove(stdscr, 0, 21);
    waddstr(stdscr, "dedazovade standalone helpfile viewer");
    wrefresh(stdscr);
    WINDOW *w = newwin(22, 78, 1, 1);

    char path[256];
    std::snprintf(path, sizeof path, "help/%s.ifo", argv[1]);
    std::FILE *stream = std::fopen(path, "r");
    size_t size = stream ? std::fread(file, 1, sizeof file - 1, stream) : 0;
    if (stream)
        std::fclose(stream);
    file[size] = '\0';
    char *line = std::strchr(file, '\n');  // the first line is passed over
    line = line ? line + 1 : file + size;

    wmove(w, 0, 0);  // the loader clears the window before the page
    wclrtobot(w);
    idlok(w, TRUE);
    const int visibility = curs_set(0);
    leaveok(w, TRUE);
    draw_frame(w);
    chtype cells[PAGE_COLS];
    for (int r = 0; r < TEXT_ROWS && *line; ++r) {
        char *end = std::strchr(line, '\n');
        int length = end ? static_cast<int>(end - line) : static_cast<int>(std::strlen(line));
        for (int k = 0; k < length && k < PAGE_COLS; ++k)
            cells[k] = static_cast<unsigned char>(line[k]);
        wmove(w, r + 1, 1);
        waddchnstr(w, cells, length < PAGE_COLS ? length : PAGE_COLS);
        wmove(w, r + 1, 1 + length);
        wclrtoeol(w);
        wattrset(w, A_NORMAL);
        wattron(w, COLOR_PAIR(1));
        wmove(w, r + 1, 77);
        waddch(w, '|');
        wattrset(w, A_NORMAL);
        line = end ? end + 1 : line + length;
    }
    touchwin(w);
    wrefresh(w);
    while (wgetch(stdscr) != ' ') {
    }
    leaveok(w, FALSE);
    if (visibility != ERR)
        curs_set(visibility);
    wmove(w, 0, 0);  // and after it
    wclrtobot(w);
    wrefresh(w);
    delwin(w);
    touchwin(stdscr);
    wrefresh(stdscr);
    endwin();
    return 0;
}

// A host program for screen tests, and the C++ host of the install test: a curses screen of
// its own, into which the help browser opens its contents page the way the game does.
//
//   test_host          opens the help once; the next key ends the host.
//   test_host MODE     reads its own keys in MODE, opens the help at once and again on 'o',
//                      and ends on 'q'. After each call it reports on its bottom row:
//                      "back N: delay D" (stdscr's delay as curses has it), then " idle" once
//                      a read of its own came back without a key, and " resized to RxC" when
//                      it reads KEY_RESIZE.
//
// It also defines functions named like the browser's internal ones, as a game might, and
// uses them for its own work: the browser must neither call them nor clash with them.
#include <tarvelhelp/browser.h>

#include <signal.h>
#include <sys/time.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace {

constexpr int REPORT_ROW = 23;
constexpr int TIMEOUT_MS = 50;       // mode "timeout"
constexpr int HALFDELAY_TENTHS = 1;  // mode "halfdelay"
constexpr int TIMER_USEC = 50000;    // mode "timer"
constexpr int IDLE_NAP_MS = 20;      // a nodelay game does its frame's work between reads

const char *const MODES[] = {
    "blocking",
    "nodelay",
    "halfdelay",   // halfdelay(1)
    "timeout",     // wtimeout(stdscr, 50)
    "timer",       // blocking, with SIGALRM every 50 ms handled without SA_RESTART
    "restart",     // blocking; curses is ended and started again before each further call
    "own-window",  // blocking; the host makes help_window itself beforehand
};

std::string mode;
SCREEN *screen = nullptr;
std::string report;

void on_alarm(int) {}

}  // namespace

// The game's own functions, named like the browser's internal ones.
void show_error_page()
{
    std::fprintf(stderr, "test_host: cannot start curses\n");
    std::exit(1);
}

int read_key()
{
    return wgetch(stdscr);
}

int draw_page_text(int row, std::string_view text)
{
    mvwaddnstr(stdscr, row, 0, text.data(), static_cast<int>(text.size()));
    wclrtoeol(stdscr);
    wrefresh(stdscr);
    return static_cast<int>(text.size());
}

namespace {

void start_curses()
{
    screen = newterm(nullptr, stdout, stdin);
    if (screen == nullptr)
        show_error_page();
    cbreak();
    noecho();
    start_color();
    if (has_colors()) {
        init_pair(1, COLOR_RED, COLOR_BLACK);
        init_pair(2, COLOR_BLUE, COLOR_BLACK);
    }
    if (mode == "nodelay")
        nodelay(stdscr, TRUE);
    else if (mode == "halfdelay")
        halfdelay(HALFDELAY_TENTHS);
    else if (mode == "timeout")
        wtimeout(stdscr, TIMEOUT_MS);
    mvwaddstr(stdscr, 0, 0, "host screen");
    mvwaddstr(stdscr, 12, 20, "host text under the window");  // must come back when the help is left
    mvwaddstr(stdscr, REPORT_ROW, 0, "host bottom line");
    wrefresh(stdscr);
}

void stop_curses()
{
    endwin();
    delscreen(screen);
    screen = nullptr;
}

void start_timer()
{
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = on_alarm;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // reads are cut short, not restarted
    sigaction(SIGALRM, &action, nullptr);
    itimerval every{{0, TIMER_USEC}, {0, TIMER_USEC}};
    setitimer(ITIMER_REAL, &every, nullptr);
}

void add_to_report(const std::string &text)
{
    report += text;
    draw_page_text(REPORT_ROW, report);
}

// One call of the help, as the game makes it on its help key.
void open_help(int call)
{
    WINDOW *own = nullptr;
    if (mode == "own-window") {
        own = newwin(3, 30, 5, 40);
        mvwaddstr(own, 1, 2, "the host's own window");
        help_window = own;
    }
    open_help_contents();
    report = "back " + std::to_string(call) + ": delay " + std::to_string(wgetdelay(stdscr));
    if (own != nullptr) {
        report += help_window == own ? " kept" : " lost";
        touchwin(own);
        wrefresh(own);
        help_window = nullptr;
        delwin(own);
    }
    add_to_report("");
}

bool is_known_mode(const char *name)
{
    for (const char *known : MODES)
        if (std::strcmp(name, known) == 0)
            return true;
    return false;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc > 2 || (argc == 2 && !is_known_mode(argv[1]))) {
        std::fprintf(stderr, "usage: test_host [MODE]\n");
        return 2;
    }
    mode = argc == 2 ? argv[1] : "";
    start_curses();
    if (mode == "timer")
        start_timer();
    if (mode.empty()) {
        open_help_contents();
        // One more key, so that a test can see the host's screen painted back before the end.
        wgetch(stdscr);
        stop_curses();
        return 0;
    }

    int calls = 1;
    open_help(calls);
    bool idle = false;
    for (;;) {
        int key = read_key();
        if (key == 'q')
            break;
        if (key == ERR && !idle) {
            idle = true;
            add_to_report(" idle");
        } else if (key == ERR && mode == "nodelay") {
            napms(IDLE_NAP_MS);
        } else if (key == KEY_RESIZE) {
            add_to_report(" resized to " + std::to_string(LINES) + "x" + std::to_string(COLS));
        } else if (key == 'o') {
            if (mode == "restart") {
                stop_curses();
                start_curses();
            }
            idle = false;
            open_help(++calls);
        }
    }
    stop_curses();
    return 0;
}

// Giving the terminal back when a signal ends the viewer: without it, a quit
// key or a hang-up from elsewhere left the terminal with no echo and no line
// editing, still on the alternate screen.
#include "terminal_signals.h"

#include <curses.h>

#include <csignal>

namespace tarvelhelp {

namespace {

// The signals that end the process by default and that come from outside it:
// a key (Ctrl-\), another process, a timer or a resource limit. SIGINT and
// SIGTERM are left to curses. Faults of the program itself (SIGSEGV, SIGBUS,
// SIGFPE, SIGILL, SIGABRT, SIGSYS, SIGTRAP) are not caught: after one, the
// state that curses would run on cannot be trusted.
constexpr int ENDING_SIGNALS[] = {
    SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGPIPE, SIGXCPU, SIGXFSZ,
#ifdef SIGPOLL
    SIGPOLL,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
};

volatile std::sig_atomic_t curses_running = 0;

// Runs with the default action already back in place (SA_RESETHAND) and the
// signal not blocked (SA_NODEFER), so raising it again ends the process as
// the signal would have. endwin from a handler is what curses itself does for
// SIGINT and SIGTERM.
void restore_terminal_and_end(int signal)
{
    if (curses_running) {
        curses_running = 0;
        endwin();
    }
    std::raise(signal);
}

void catch_if_default(int signal)
{
    struct sigaction current {};
    if (sigaction(signal, nullptr, &current) != 0 || current.sa_handler != SIG_DFL)
        return;
    struct sigaction action {};
    action.sa_handler = restore_terminal_and_end;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND | SA_NODEFER;
    sigaction(signal, &action, nullptr);
}

// The set of every signal caught here; the real-time ones, too, end the
// process by default.
sigset_t caught_signals()
{
    sigset_t set;
    sigemptyset(&set);
    for (int signal : ENDING_SIGNALS)
        sigaddset(&set, signal);
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal)
        sigaddset(&set, signal);
    return set;
}

}  // namespace

void restore_terminal_on_signals()
{
    const sigset_t caught = caught_signals();
    curses_running = 1;
    for (int signal = 1; signal < NSIG; ++signal)
        if (sigismember(&caught, signal) == 1)
            catch_if_default(signal);
}

void end_curses()
{
    // A signal that arrives meanwhile waits, and then finds curses ended.
    const sigset_t caught = caught_signals();
    sigset_t before;
    sigprocmask(SIG_BLOCK, &caught, &before);
    curses_running = 0;
    endwin();
    sigprocmask(SIG_SETMASK, &before, nullptr);
}

}  // namespace tarvelhelp

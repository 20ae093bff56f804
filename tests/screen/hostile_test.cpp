// Hostile pages and hostile terminals: page files that try to drive the terminal, files that
// cannot be read, terminals that hang up, shrink or are too small, and pages nested until no
// file can be opened. The viewer must keep its screen, never hang or spin, and end normally.
#include "harness.h"
#include "loader.h"
#include "screens.h"

#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

using namespace screen;
using tarvelhelp::MAX_PAGE_DEPTH;
using namespace std::string_literals;
using namespace std::string_view_literals;

namespace {

// A page's ESC sequences, each one that curses itself never sends, so finding one in what the
// viewer wrote means page text reached the terminal raw. (The plain clear "ESC [2J" is no
// use here: curses sends it too.)
constexpr std::string_view PAGE_SEQUENCES[] = {
    "\x1b]0;pwned",  // OSC: set the window title
    "\x1b]2;pwned",  // the same, ended by ST
    "\x1b[6n",       // ask for the cursor position; the answer would arrive as keys
    "\x1b[99;99H",   // a cursor move off any screen this test uses
    "\x1b[1;5;45m",  // bold, blink, magenta ground
    "\x1b[?47h",     // the old alternate screen
    "\x1b[1J",       // erase to the start of the screen
};
// Characters that reorder or hide text, in UTF-8: a page's, when the terminal is sent one.
constexpr std::string_view PAGE_FORMAT_CONTROLS[] = {
    "\u202e", "\u202c", "\u2066", "\u2069", "\u061c", "\u200f", "\u200b", "\u200d",
    "\ufeff", "\u2060", "\U000e0041", "\U000e007f", "\u2028", "\u2029",
};
// Page bytes that never belong in what the viewer writes for these pages: curses sends none
// of them to an xterm (BS it does send, to move left), and no character that these pages show
// holds 0x9b, which is CSI on an 8-bit terminal and, after 0xc2, the same in UTF-8.
constexpr std::string_view PAGE_CONTROL_BYTES = "\x00\x01\x07\x0e\x0f\x1a\x7f\x9b"sv;

// More CPU than a whole run of a page needs many times over; a loop spinning on a dead
// terminal until the test gives up burns seconds.
constexpr double MAX_CPU_SECONDS = 0.5;

constexpr int LEVEL_BATCH = 100;  // keys sent before waiting for the program to catch up
constexpr int SMALL_STACK_KIB = 1024;
// Files the viewer holds besides its page streams, with room to spare: the standard streams,
// and whatever a sanitizer build keeps open.
constexpr rlim_t OTHER_OPEN_FILES = 16;
constexpr rlim_t LOW_FILE_LIMIT = 16;

// A page that links to itself twice, so that the marker tells the levels apart where needed.
constexpr std::string_view SELF_PAGE_FILE = "C:\nD:self, first\nL:self\nD:self, second\nL:self\n";
const std::string SELF_PAGE = framed_screen({"> self, first", "  self, second"});
// Its rows with the second entry marked: a level shows this only if the user moved there.
const char *const SELF_PAGE_SECOND_MARKED = R"(
 |  self, first                                                               | |
 |> self, second                                                              | |
)";

const std::vector<pos> PAGE_AREA_CELLS = rect_cells(2, 2, 21, 77);
const std::vector<pos> TITLE_CELLS = rect_cells(0, 21, 0, 57);

// Returns whether OUTPUT is free of every page sequence and page control byte.
::testing::AssertionResult leaks_no_page_controls(const std::string &output)
{
    for (std::string_view sequence : PAGE_SEQUENCES)
        if (output.find(sequence) != std::string::npos)
            return ::testing::AssertionFailure()
                   << "the terminal was sent the page's "
                   << ::testing::PrintToString(std::string(sequence));
    for (std::string_view sequence : PAGE_FORMAT_CONTROLS)
        if (output.find(sequence) != std::string::npos)
            return ::testing::AssertionFailure()
                   << "the terminal was sent the page's "
                   << ::testing::PrintToString(std::string(sequence));
    std::size_t at = output.find_first_of(PAGE_CONTROL_BYTES);
    if (at != std::string::npos)
        return ::testing::AssertionFailure()
               << "the terminal was sent byte " << int(static_cast<unsigned char>(output[at]))
               << " near "
               << ::testing::PrintToString(output.substr(at < 20 ? 0 : at - 20, 40));
    return ::testing::AssertionSuccess();
}

// Returns the CPU seconds used by the children reaped so far.
double reaped_children_cpu_seconds()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    auto seconds = [](const timeval &t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Returns the number of files the process holds open: with one stream per page level, this
// counts the levels.
int count_open_files(pid_t pid)
{
    std::error_code ec;
    int count = 0;
    for (std::filesystem::directory_iterator it("/proc/" + std::to_string(pid) + "/fd", ec), end;
         !ec && it != end; it.increment(ec))
        ++count;
    return count;
}

// Wait until the program holds exactly EXPECTED files open, or the deadline passes.
::testing::AssertionResult wait_for_open_files(session &s, int expected,
                                               milliseconds deadline = DEFAULT_DEADLINE)
{
    const auto end = std::chrono::steady_clock::now() + deadline;
    for (;;) {
        const int open = count_open_files(s.pid());
        if (open == expected)
            return ::testing::AssertionSuccess();
        if (s.output_ended())
            return ::testing::AssertionFailure()
                   << "the program has closed its terminal, holding " << open
                   << " files open; expected " << expected;
        if (std::chrono::steady_clock::now() >= end)
            return ::testing::AssertionFailure()
                   << "the program holds " << open << " files open; expected " << expected;
        s.wait_until_quiet(10ms, 10ms);  // reads its output meanwhile, so it never blocks on it
    }
}

// Returns the bytes the process has read so far, files and terminal alike, or -1.
long long count_bytes_read(pid_t pid)
{
    std::ifstream io("/proc/" + std::to_string(pid) + "/io");
    std::string field;
    long long value = -1;
    while (io >> field >> value)
        if (field == "rchar:")
            return value;
    return -1;
}

// Returns the process's scheduling state letter ('S': asleep, waiting), or '?'.
char read_process_state(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    std::size_t name_end = line.rfind(") ");  // the name in parentheses may hold anything
    return name_end == std::string::npos || name_end + 2 >= line.size() ? '?' : line[name_end + 2];
}

// Wait until the program has read keys up to BYTES_READ in all and sleeps again, waiting for
// more. Keys that change nothing on the screen give no other sign that they have been taken.
::testing::AssertionResult wait_for_keys_taken(session &s, long long bytes_read,
                                               milliseconds deadline = DEFAULT_DEADLINE)
{
    const auto end = std::chrono::steady_clock::now() + deadline;
    for (;;) {
        const long long read = count_bytes_read(s.pid());
        const char state = read_process_state(s.pid());
        if (read >= bytes_read && state == 'S')
            return ::testing::AssertionSuccess();
        if (std::chrono::steady_clock::now() >= end)
            return ::testing::AssertionFailure() << "the program has read " << read << " bytes of "
                                                 << bytes_read << ", state " << state;
        s.wait_until_quiet(10ms, 10ms);
    }
}

// Tells whether anyone has opened a file since the watch began: the kernel reports each open
// as it happens, so once the program has shown what follows an open, the report is there.
class open_watch {
  public:
    explicit open_watch(const std::string &path)
        : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)),
          watching_(fd_ >= 0 && inotify_add_watch(fd_, path.c_str(), IN_OPEN) >= 0)
    {
    }
    ~open_watch()
    {
        if (fd_ >= 0)
            close(fd_);
    }
    open_watch(const open_watch &) = delete;
    open_watch &operator=(const open_watch &) = delete;
    bool is_watching() const { return watching_; }
    bool was_opened() const
    {
        char events[4096];
        return read(fd_, events, sizeof events) > 0;
    }

  private:
    int fd_;
    bool watching_;
};

// Returns whether the program left its terminal echoing and editing lines, as a shell wants it.
::testing::AssertionResult is_in_normal_mode(const session &s)
{
    const termios modes = s.tty_modes();
    if ((modes.c_lflag & ECHO) && (modes.c_lflag & ICANON))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the terminal is left without echo or line editing";
}

// Resize the terminal and make sure that the program hears of it. Curses learns of a resize
// from the signal that interrupts its blocking read; the viewer catches up with one that came
// while it was busy, but one that lands in the instant between that check and the read waits
// for a key. A second signal, sent once the program sleeps in its read, always reaches it.
::testing::AssertionResult resize_terminal(session &s, int rows, int cols,
                                           milliseconds deadline = DEFAULT_DEADLINE)
{
    s.resize(rows, cols);
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (read_process_state(s.pid()) != 'S') {
        if (std::chrono::steady_clock::now() >= end)
            return ::testing::AssertionFailure() << "the program never waited for a key";
        s.wait_until_quiet(10ms, 10ms);
    }
    s.send_signal(SIGWINCH);
    return ::testing::AssertionSuccess();
}

// The three groups of cases, apart from the other screen tests in the same run.
class hostile_pages : public screen_test {
};
class hostile_terminals : public screen_test {
};
class hostile_nesting : public screen_test {
};

// A terminal of 10 rows by 40 columns while a page shows.
constexpr const char *TOO_SMALL_10X40 = R"(
The terminal is 10 rows by 40 columns;  |
the help needs at least 23 rows by 79   |
columns.                                |
                                        |
                                        |
                                        |
                                        |
                                        |
                                        |
                                        |
)";

bool is_ended_by_hang_up(const exit_status &status)
{
    return status == exited_with(0) || status == killed_by(SIGHUP);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Hostile page files

// One page line each: its bytes, and what its row of the page area shows (the blanks after the
// text left out). Control characters show as ^X, bytes that are no UTF-8 as one replacement
// each, tabs move to the next stop of 8, and nothing passes column 76 of the window.
struct line_case {
    const char *name;
    std::string bytes;
    std::string shown;
};

std::string control_pairs(int count)
{
    std::string pairs;
    for (int i = 0; i < count; ++i)
        pairs += "^A";
    return pairs;
}

const std::vector<line_case> &info_line_cases()
{
    static const std::vector<line_case> cases = {
        {"OSC: set the title", "OSC:\x1b]0;pwned\x07|end", "OSC:^[]0;pwned^G|end"},
        {"a query and a move", "query:\x1b[6n|move:\x1b[99;99H|end",
         "query:^[[6n|move:^[[99;99H|end"},
        {"clears and colours", "clear:\x1b[2J\x1b[1J|colour:\x1b[1;5;45m|end",
         "clear:^[[2J^[[1J|colour:^[[1;5;45m|end"},
        {"the alternate screen, and C1 CSI alone and in UTF-8",
         "alt:\x1b[?47h|C1:\x9b" "2J|utf8 C1:\xc2\x9b|end", "alt:^[[?47h|C1:\uFFFD" "2J|utf8 C1:\uFFFD|end"},
        {"BEL, BS, SO, SI and DEL", "bel\x07" "bs\x08so\x0esi\x0f" "del\x7f|end",
         "bel^Gbs^Hso^Nsi^Odel^?|end"},
        {"colour and clear", "\x1b[31mred\x1b[2J", "^[[31mred^[[2J"},
        {"tabs to the stops of 8", "tab\tx\t|", "tab    x       |"},
        {"a tab between two letters", "a\tb", "a      b"},
        {"NUL ends what is shown of the line", std::string("nul:\0hidden", 11), "nul:"},
        {"NUL mid-word", std::string("ab\0cd", 5), "ab"},
        {"Ctrl-Z ends nothing", "ctrl-z:\x1a|after", "ctrl-z:^Z|after"},
        {"the line after the Ctrl-Z", "the file goes on after the 0x1A byte",
         "the file goes on after the 0x1A byte"},
        {"UTF-8, and bytes that are no UTF-8", "utf8: \xc3\xa9 bad: \xff\xfe|end",
         "utf8: \xc3\xa9 bad: \uFFFD\uFFFD|end"},
        {"a C1 byte alone", "\x9b" "2J", "\uFFFD" "2J"},
        {"an accented letter", "caf\xc3\xa9", "caf\xc3\xa9"},
        {"^X pairs fill column 76 exactly", std::string(38, '\x01') + "X", control_pairs(38)},
        {"75 control characters", std::string(75, '\x01'), control_pairs(38)},
        {"letters cut at column 76", std::string(37, '\x01') + "xyz", control_pairs(37) + "xy"},
        // Its ^ would stand in column 76 and its letter on the frame.
        {"a ^X that would start in column 76 is left out", "x" + std::string(38, '\x01'),
         "x" + control_pairs(37)},
        {"tabs past column 76", std::string(13, '\t') + "Y", ""},
        {"twenty tabs", std::string(20, '\t'), ""},
        {"nine tabs, then letters cut at column 76", std::string(9, '\t') + "abcdefgh",
         std::string(71, ' ') + "abcde"},
        // Characters that would reorder or hide text show as one replacement each.
        {"characters that reorder text",
         "bidi:\u202e" "evil\u202c|\u2066iso\u2069|\u061c|\u200f|end",
         "bidi:\uFFFD" "evil\uFFFD|\uFFFDiso\uFFFD|\uFFFD|\uFFFD|end"},
        {"characters that hide or join text",
         "hidden:a\u200b" "b\u200d" "c\ufeff" "d\u2060" "e|tag:\U000e0041\U000e007f|sep:\u2028\u2029|end",
         "hidden:a\uFFFD" "b\uFFFD" "c\uFFFD" "d\uFFFD" "e|tag:\uFFFD\uFFFD|sep:\uFFFD\uFFFD|end"},
        {"their replacements fill column 76 exactly",
         std::string(36, '\x01') + "\u202e\u2066\u200b\ufeffZ",
         control_pairs(36) + "\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"a title ended by ST, on the last line with no line end", "\x1b]2;pwned\x1b\\|last",
         "^[]2;pwned^[\\|last"},
    };
    return cases;
}

TEST_F(hostile_pages, info_page_text_is_shown_never_obeyed)
{
    const std::vector<line_case> &cases = info_line_cases();
    // Twenty lines a page, each page a run of the viewer.
    for (size_t first = 0; first < cases.size(); first += PAGE_ROWS) {
        const size_t end = std::min(cases.size(), first + PAGE_ROWS);
        SCOPED_TRACE("lines " + std::to_string(first + 1) + " to " + std::to_string(end));
        // The first line is passed over, and no final line end, which would begin one more
        // page line.
        std::string file = "the first line is passed over: \x1b]0;pwned\x07";
        std::vector<std::string> shown;
        for (size_t i = first; i < end; ++i) {
            file += "\n" + cases[i].bytes;
            shown.push_back(cases[i].shown);
        }
        write_file("help/evil.ifo", file);
        session &s = start({"evil.ifo"});
        const std::string screen = framed_screen(shown);
        if (!s.wait_for_screen(screen)) {
            // Name the lines that differ, then the whole screen.
            for (size_t i = first; i < end; ++i)
                EXPECT_EQ(s.row_text(2 + int(i - first)), page_row(cases[i].shown))
                    << cases[i].name;
            EXPECT_SCREEN(s, screen, 0ms);
        }
        EXPECT_TRUE(s.cells_look(FRAME_CELLS, FRAME_LOOK));
        EXPECT_TRUE(s.cells_look(PAGE_AREA_CELLS, TEXT_LOOK));
        EXPECT_TRUE(s.cells_look(TITLE_CELLS, TEXT_LOOK));
        // Every key draws the rows again; nothing may leak then either.
        s.send("jk");
        ASSERT_TRUE(s.wait_until_quiet());
        EXPECT_SCREEN(s, screen, 0ms);
        s.send(" ");
        EXPECT_EQ(s.wait_exit(), exited_with(0));
        EXPECT_TRUE(leaks_no_page_controls(s.output()));
    }
}

TEST_F(hostile_pages, contents_page_text_and_link_names_are_shown_never_obeyed)
{
    write_file("help/evil.cts",
               "# a comment is never drawn: \x1b]0;pwned\x07\n"
               "C:1 2\x1b[6n\n"
               "H:OSC:\x1b]0;pwned\x07|query:\x1b[6n|end\n"
               "H:move:\x1b[99;99H|clear:\x1b[2J|colour:\x1b[1;5;45m|alt:\x1b[?47h|end\n"
               "D:C1:\x9b" "2J|utf8 C1:\xc2\x9b|tab\tx|nul:\0gone\n"
               "L:intro\n"
               "D:ctrl-z:\x1a|after, bel\x07so\x0e|end\n"
               "D:\x01\x01\x01\x01\x01\x01\x01\x01\x01\x01\x01\x01\x01\x01\x01\x01\x01\x01\x01\x01"
               "\x01\x01\x01\x01\x01\x01\x01\x01\x01\x01\x01\x01\x01\x01\x01\x01\x01\x01\x01\x01X\n"
               "L:\x1b[2J\n"
               "H:\x1b]2;pwned\x1b\\|last\n"sv);
    session &s = start({"evil.cts"});
    const char *const page = R"(
                     dedazovade standalone helpfile viewer                      |
 +----------------------------------------------------------------------------+ |
 |OSC:^[]0;pwned^G|query:^[[6n|end                                            | |
 |move:^[[99;99H|clear:^[[2J|colour:^[[1;5;45m|alt:^[[?47h|end                | |
 |> C1:�2J|utf8 C1:�|tab x|nul:                                               | |
 |  ctrl-z:^Z|after, bel^Gso^N|end                                            | |
 |  ^A^A^A^A^A^A^A^A^A^A^A^A^A^A^A^A^A^A^A^A^A^A^A^A^A^A^A^A^A^A^A^A^A^A^A^A^A| |
 |^[]2;pwned^[\|last                                                          | |
 |                                                                            | |
 |                                                                            | |
 |                                                                            | |
 |                                                                            | |
 |                                                                            | |
 |                                                                            | |
 |                                                                            | |
 |                                                                            | |
 |                                                                            | |
 |                                                                            | |
 |                                                                            | |
 |                                                                            | |
 |                                                                            | |
 |                                                                            | |
 +----------------------------------------------------------------------------+ |
                                                                                |
)";
    ASSERT_SCREEN(s, page);
    EXPECT_TRUE(s.cells_look(FRAME_CELLS, FRAME_LOOK));
    EXPECT_TRUE(s.cells_look({{4, 2}}, MARKER_LOOK));
    EXPECT_TRUE(s.cells_look(rect_cells(2, 2, 3, 77), TEXT_LOOK));

    // The second entry's link is named by an ESC sequence: no such page, so the error page,
    // and the menu comes back whole.
    const char *const second_marked = R"(
 |  C1:�2J|utf8 C1:�|tab x|nul:                                               | |
 |> ctrl-z:^Z|after, bel^Gso^N|end                                            | |
)";
    s.send("j");
    EXPECT_ROWS(s, 4, second_marked);
    s.send("l");
    EXPECT_SCREEN(s, ERROR_SCREEN);
    s.send(" ");
    EXPECT_ROWS(s, 4, second_marked);
    s.send("k");
    EXPECT_SCREEN(s, page);
    EXPECT_TRUE(s.cells_look(FRAME_CELLS, FRAME_LOOK));
    s.send(" ");
    EXPECT_EQ(s.wait_exit(), exited_with(0));
    EXPECT_TRUE(leaks_no_page_controls(s.output()));
}

TEST_F(hostile_pages, empty_pages_are_blank_framed_pages)
{
    constexpr const char *INFO_KEYS = "jkJKlHx\r";        // none of them may change the screen
    constexpr const char *CONTENTS_KEYS = "jkJKl?\r\nx";  // or end the page
    struct {
        const char *name;
        const char *page;
        std::string file;
        const char *ignored_keys;
        const char *leave_key;
    } cases[] = {
        {"info page, empty file, space", "empty.ifo", "", INFO_KEYS, " "},
        {"info page, empty file, h", "empty.ifo", "", INFO_KEYS, "h"},
        {"info page, the first line only", "empty.ifo", "the first line", INFO_KEYS, "h"},
        {"info page, the first line and its line end", "empty.ifo", "the first line\n",
         INFO_KEYS, " "},
        {"contents page, empty file, space", "empty.cts", "", CONTENTS_KEYS, " "},
        {"contents page, empty file, h", "empty.cts", "", CONTENTS_KEYS, "h"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        write_file(std::string("help/") + c.page, c.file);
        session &s = start({c.page});
        ASSERT_SCREEN(s, BLANK_SCREEN);
        EXPECT_TRUE(s.cells_look(FRAME_CELLS, FRAME_LOOK));
        const long long bytes_read = count_bytes_read(s.pid());
        s.send(c.ignored_keys);
        ASSERT_TRUE(wait_for_keys_taken(s, bytes_read + std::strlen(c.ignored_keys)));
        EXPECT_SCREEN(s, BLANK_SCREEN, 0ms);
        EXPECT_FALSE(s.wait_exit(DEFAULT_QUIET).ended);
        s.send(c.leave_key);
        EXPECT_EQ(s.wait_exit(), exited_with(0));
    }
}

TEST_F(hostile_pages, huge_page_files_give_the_error_page_at_once)
{
    // Sparse files: gigabytes of NUL bytes that take no room on the disk. A comment line or an
    // info page's first line holds any bytes, so only a bound on the reading ends them soon.
    constexpr std::uintmax_t GIB = std::uintmax_t(1) << 30;
    struct {
        const char *name;
        const char *page;
        const char *first_bytes;  // then NUL bytes up to the size
        std::uintmax_t size;
    } cases[] = {
        {"contents page, one comment line of 1 GiB", "help/big.cts", "#", GIB},
        {"contents page, a comment of 1 GiB inside an entry", "help/entry.cts", "C:\nD:a\n#", GIB},
        {"info page of 4 GiB", "help/big.ifo", "first line\n", 4 * GIB},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        write_file(c.page, c.first_bytes);
        std::filesystem::resize_file(dir.path() + "/" + c.page, c.size);
        const double cpu_before = reaped_children_cpu_seconds();
        session &s = start({std::filesystem::path(c.page).filename().string()});
        EXPECT_SCREEN(s, ERROR_SCREEN);
        s.send(" ");
        EXPECT_EQ(s.wait_exit(), exited_with(0));
        EXPECT_LT(reaped_children_cpu_seconds() - cpu_before, MAX_CPU_SECONDS);
    }
}

TEST_F(hostile_pages, files_that_are_no_pages_are_never_opened)
{
    // Opening a device can act by itself (a pty is allocated, a watchdog armed); a FIFO shows
    // whether the viewer opens such a file before it refuses it.
    make_dir("help");
    const std::string fifo = dir.path() + "/help/fifo.ifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    ASSERT_EQ(mkfifo((dir.path() + "/help/pipe.cts").c_str(), 0644), 0);
    ASSERT_EQ(symlink("fifo.ifo", (dir.path() + "/help/link.ifo").c_str()), 0);
    write_file("help/menu.cts", "C:\nD:the FIFO\nL:fifo.ifo\n");
    const char *const menu_row = R"(
 |> the FIFO                                                                  | |
)";
    struct {
        const char *name;
        const char *page;
        const char *keys;  // to reach the error page
        std::string watched;
    } cases[] = {
        {"a FIFO named as the page", "fifo.ifo", "", fifo},
        {"a symbolic link to it", "link.ifo", "", fifo},
        {"a FIFO as the contents candidate of a name without extension", "pipe", "",
         dir.path() + "/help/pipe.cts"},
        {"a FIFO as the target of a link", "menu", "l", fifo},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        open_watch watch(c.watched);
        ASSERT_TRUE(watch.is_watching());
        session &s = start({c.page});
        if (*c.keys != '\0') {
            ASSERT_ROWS(s, 2, menu_row);
            s.send(c.keys);
        }
        EXPECT_SCREEN(s, ERROR_SCREEN);
        EXPECT_FALSE(watch.was_opened()) << "the FIFO was opened";
        s.send(" ");
        if (*c.keys != '\0') {
            EXPECT_ROWS(s, 2, menu_row);
            s.send(" ");
        }
        EXPECT_EQ(s.wait_exit(), exited_with(0));
    }
}

TEST_F(hostile_pages, unreadable_page_file_gives_the_error_page)
{
    write_file("help/secret.ifo", "first\nnever shown\n");
    write_file("help/menu.cts", "C:\nD:the secret\nL:secret.ifo\n");
    run_options options;
    if (std::string why = make_unreadable_to_viewer("help/secret.ifo", options); !why.empty())
        GTEST_SKIP() << why;

    session &direct = start({"secret.ifo"}, options);
    EXPECT_SCREEN(direct, ERROR_SCREEN);
    direct.send(" ");
    EXPECT_EQ(direct.wait_exit(), exited_with(0));

    session &linked = start({"menu"}, options);
    const char *const menu_row = R"(
 |> the secret                                                                | |
)";
    ASSERT_ROWS(linked, 2, menu_row);
    linked.send("l");
    EXPECT_SCREEN(linked, ERROR_SCREEN);
    linked.send(" ");
    EXPECT_ROWS(linked, 2, menu_row);
    linked.send(" ");
    EXPECT_EQ(linked.wait_exit(), exited_with(0));
}

// ---------------------------------------------------------------------------------------------
// Hostile terminals

TEST_F(hostile_terminals, hang_up_while_a_page_waits_ends_the_program_at_once)
{
    write_file("help/page.ifo", "first\ninfo text\n");
    write_file("help/menu.cts", "C:\nD:menu entry\nL:page\n");
    write_file("help/deep1.cts", "C:\nD:level 1\nL:deep2\n");
    write_file("help/deep2.cts", "C:\nD:level 2\nL:deep3\n");
    write_file("help/deep3.cts", "C:\nD:level 3\nL:deep4\n");
    write_file("help/deep4.cts", "C:\nD:level 4\nL:page\n");
    const char *const info_row = R"(
 |info text                                                                   | |
)";
    struct {
        const char *name;
        const char *page;
        const char *keys;  // to reach the waiting page
        int row;
        const char *row_text;  // a one-row grid
    } cases[] = {
        {"info page", "page", "", 2, info_row},
        {"contents page", "menu", "", 2, R"(
 |> menu entry                                                                | |
)"},
        {"error page", "nosuch", "", 9, R"(
 |            The requested help file is either bad or missing.               | |
)"},
        {"info page 5 levels deep", "deep1", "llll", 2, info_row},
    };
    for (const auto &c : cases) {
        for (bool ignore_sighup : {true, false}) {
            SCOPED_TRACE(std::string(c.name) +
                         (ignore_sighup ? ", SIGHUP ignored" : ", SIGHUP default"));
            run_options options;
            options.ignore_sighup = ignore_sighup;
            const double cpu_before = reaped_children_cpu_seconds();
            session &s = start({c.page}, options);
            s.send(c.keys);
            ASSERT_ROWS(s, c.row, c.row_text);
            s.hang_up();
            const exit_status status = s.wait_exit();
            if (ignore_sighup)
                EXPECT_EQ(status, exited_with(0));  // every level unwinds
            else
                EXPECT_TRUE(is_ended_by_hang_up(status)) << ::testing::PrintToString(status);
            EXPECT_LT(reaped_children_cpu_seconds() - cpu_before, MAX_CPU_SECONDS);
        }
    }
}

TEST_F(hostile_terminals, signal_that_ends_the_program_restores_the_terminal_first)
{
    write_file("help/page.ifo", "first\ninfo text\n");
    write_file("help/menu.cts", "C:\nD:menu entry\nL:page\n");
    const char *const info_row = R"(
 |info text                                                                   | |
)";
    const char *const menu_row = R"(
 |> menu entry                                                                | |
)";
    struct {
        const char *name;
        int signal;
    } cases[] = {
        {"SIGQUIT, the quit key", SIGQUIT},
        {"SIGHUP from another process", SIGHUP},
        {"SIGUSR1", SIGUSR1},
        {"SIGUSR2", SIGUSR2},
        {"SIGALRM", SIGALRM},
        {"SIGVTALRM", SIGVTALRM},
        {"SIGPROF", SIGPROF},
        {"SIGXCPU, the CPU time limit", SIGXCPU},
        {"SIGPIPE", SIGPIPE},
        {"the first real-time signal", SIGRTMIN},
        {"the last real-time signal", SIGRTMAX},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        run_options options;
        options.alt_screen = true;  // so that the screen shows whether it was given back
        session &s = start({"menu"}, options);
        ASSERT_ROWS(s, 2, menu_row);
        s.send("l");  // a page nested inside another, with the cursor hidden
        ASSERT_ROWS(s, 2, info_row);
        ASSERT_FALSE(s.cursor_visible());
        s.send_signal(c.signal);
        EXPECT_EQ(s.wait_exit(), killed_by(c.signal)) << "it ends as the signal would end it";
        EXPECT_TRUE(is_in_normal_mode(s));
        EXPECT_SCREEN(s, blank_rows(24), 0ms);  // the normal screen is back
        EXPECT_TRUE(s.cursor_visible()) << "the cursor is left hidden";
    }

    // A signal ignored when the viewer starts (a hang-up under nohup) stays ignored.
    run_options ignoring;
    ignoring.ignore_sighup = true;
    session &s = start({"page"}, ignoring);
    ASSERT_ROWS(s, 2, info_row);
    s.send_signal(SIGHUP);
    EXPECT_FALSE(s.wait_exit(DEFAULT_QUIET).ended);
    s.send("j");  // still reads keys
    EXPECT_ROWS(s, 2, info_row);
    s.send(" ");
    EXPECT_EQ(s.wait_exit(), exited_with(0));
}

TEST_F(hostile_terminals, resize_keeps_the_page_and_drops_keys_while_too_small)
{
    std::vector<std::string> thirty_lines;
    for (int i = 1; i <= 30; ++i)
        thirty_lines.push_back("line " + std::to_string(i));
    write_file("help/long.ifo", info_file(thirty_lines));
    write_file("help/menu.cts", "C:\nH:Menu\nD:one\nL:a\nD:two\nL:b\nD:three\nL:c\n");
    struct {
        const char *name;
        const char *page;
        const char *keys;        // before the terminal shrinks
        std::string page_screen; // the page as it stands then
        std::vector<pos> coloured; // cells whose colours must come back with the page
        look coloured_look;
        const char *small_keys;  // pressed while the page cannot be shown
        const char *next_key;    // after the size is back, it acts on the page as it was
        int next_row;
        const char *next_rows;
    } cases[] = {
        {"info page", "long", "j", framed_screen(thirty_lines, 1),
         rect_cells(2, 2, 2, 7), TEXT_LOOK, "jj", "j", 2, R"(
 |line 3                                                                      | |
)"},
        {"contents page", "menu", "j", framed_screen({"Menu", "  one", "> two", "  three"}),
         {{4, 2}}, MARKER_LOOK, "j", "k", 3, R"(
 |> one                                                                       | |
 |  two                                                                       | |
 |  three                                                                     | |
)"},
        {"error page", "nosuch", "", ERROR_SCREEN, rect_cells(9, 14, 9, 62), TEXT_LOOK, "hx", "x",
         9, R"(
 |            The requested help file is either bad or missing.               | |
)"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        session &s = start({c.page});
        s.send(c.keys);
        ASSERT_SCREEN(s, c.page_screen);

        // While the terminal is too small only the notice of its size shows; once it does,
        // the program has seen the new size.
        ASSERT_TRUE(resize_terminal(s, 10, 40));
        ASSERT_SCREEN(s, TOO_SMALL_10X40);
        const long long bytes_read = count_bytes_read(s.pid());
        s.send(c.small_keys);
        ASSERT_TRUE(wait_for_keys_taken(s, bytes_read + std::strlen(c.small_keys)));
        ASSERT_TRUE(resize_terminal(s, 24, 80));
        EXPECT_SCREEN(s, c.page_screen);
        EXPECT_TRUE(s.cells_look(FRAME_CELLS, FRAME_LOOK));
        EXPECT_TRUE(s.cells_look(c.coloured, c.coloured_look));

        s.send(c.next_key);
        EXPECT_ROWS(s, c.next_row, c.next_rows);
        s.send(" ");
        EXPECT_EQ(s.wait_exit(), exited_with(0));
    }
}

// While the terminal is too small, a notice in its top-left corner gives its size and the size
// the help needs, in as many words as fit; each new size gets its own, and once the terminal
// is big enough the page is back whole.
TEST_F(hostile_terminals, too_small_terminal_shows_its_size_and_the_size_needed)
{
    const std::vector<std::string> lines = numbered_lines("line", 30);
    write_file("help/long.ifo", info_file(lines));
    struct {
        int rows;
        int cols;
        const char *screen;
    } cases[] = {
        {22, 80, R"(
The terminal is 22 rows by 80 columns; the help needs at least 23 rows by 79    |
columns.                                                                        |
)"},
        {10, 40, TOO_SMALL_10X40},
        {2, 20, R"(
Terminal too small: |
2x20, needs 23x79   |
)"},
        {1, 10, R"(
1x10<23x79|
)"},
        {1, 6, R"(
1x6<23|
)"},
    };
    session &s = start({"long"});
    s.send("J");
    ASSERT_SCREEN(s, framed_screen(lines, 10));
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.rows) + "x" + std::to_string(c.cols));
        s.mark();
        ASSERT_TRUE(resize_terminal(s, c.rows, c.cols));
        // The notice's rows (a grid begins with a line end), then blank rows to the bottom.
        std::string screen = c.screen;
        const int notice_rows = int(std::count(screen.begin(), screen.end(), '\n')) - 1;
        for (int row = notice_rows; row < c.rows; ++row)
            screen += std::string(size_t(c.cols), ' ') + "|\n";
        ASSERT_SCREEN(s, screen);
        // A key is dropped, and the notice stays.
        const long long bytes_read = count_bytes_read(s.pid());
        s.send("j");
        ASSERT_TRUE(wait_for_keys_taken(s, bytes_read + 1));
        ASSERT_TRUE(s.wait_until_quiet());
        EXPECT_SCREEN(s, screen, 0ms);
        // Not even for a moment: neither the title nor the page is drawn over the notice.
        EXPECT_EQ(s.output_since_mark().find("dedazovade"), std::string::npos);
        EXPECT_EQ(s.output_since_mark().find("line"), std::string::npos);
    }
    ASSERT_TRUE(resize_terminal(s, 24, 80));
    EXPECT_SCREEN(s, framed_screen(lines, 10));
    EXPECT_TRUE(s.cells_look(FRAME_CELLS, FRAME_LOOK));
    s.send("j");
    EXPECT_ROWS(s, 2, grid_of({page_row("line 12")}));
    s.send(" ");
    EXPECT_EQ(s.wait_exit(), exited_with(0));
}

// Only a terminal that holds the title row and the window, and can place its cursor, shows the
// help: the viewer refuses any other at start, and a host's open_help_contents shows nothing.
TEST_F(hostile_terminals, terminal_at_start_must_hold_the_help)
{
    write_file("help/intro.ifo", "first\nintro\n");
    write_file("help/contents.cts", "C:1 0\nH:the host's contents\nD:an entry\nL:intro\n");
    auto too_small = [](int rows, int cols) {
        return "tarvelhelp: the terminal is " + std::to_string(rows) + " rows by " +
               std::to_string(cols) + " columns; it needs at least 23 rows by 79 columns\n";
    };
    const std::string start_up_failure =
        "Yarg! Dedazovade couldn't initialise the terminal display! Giving up.\n";
    struct {
        const char *name;
        bool host;  // the test host's open_help_contents instead of the viewer
        const char *term;
        int rows;
        int cols;
        const char *locale;
        std::string page;     // the viewer's argument
        std::string refusal;  // the viewer's message when it refuses; "" when it shows the page
        int row;              // a row of the page, when it is shown
        std::string text;
    } cases[] = {
        {"the viewer, 23 by 79", false, "xterm-256color", 23, 79, "C.UTF-8", "intro", "", 2,
         "intro"},
        {"the viewer's error page, 23 by 79", false, "xterm-256color", 23, 79, "C.UTF-8", "nosuch",
         "", 9, ERROR_MESSAGE},
        // Outside a UTF-8 locale curses draws the frame's dashes as one repeat each.
        {"the viewer, 23 by 79 in the C locale", false, "xterm-256color", 23, 79, "C", "intro", "",
         2, "intro"},
        {"the viewer, one row short", false, "xterm-256color", 22, 80, "C.UTF-8", "intro",
         too_small(22, 80), 0, ""},
        {"the viewer, one column short", false, "xterm-256color", 24, 78, "C.UTF-8", "intro",
         too_small(24, 78), 0, ""},
        {"the viewer, 23 rows, one column short", false, "xterm-256color", 23, 78, "C.UTF-8",
         "intro", too_small(23, 78), 0, ""},
        {"the viewer, 79 columns, one row short", false, "xterm-256color", 22, 79, "C.UTF-8",
         "intro", too_small(22, 79), 0, ""},
        {"the viewer, both short", false, "xterm-256color", 10, 40, "C.UTF-8", "intro",
         too_small(10, 40), 0, ""},
        // It cannot put the cursor on a cell: each page would be one garbled line.
        {"the viewer on a dumb terminal", false, "dumb", 24, 80, "C.UTF-8", "intro",
         start_up_failure, 0, ""},
        {"a host, 23 by 79", true, "xterm-256color", 23, 79, "C.UTF-8", "", "", 2,
         "the host's contents"},
        {"a host, one row short", true, "xterm-256color", 22, 80, "C.UTF-8", "", "", 0, ""},
        {"a host, one column short", true, "xterm-256color", 24, 78, "C.UTF-8", "", "", 0, ""},
    };
    // The window's rows as ever, but for the blank column after the frame, which the
    // smallest terminal lacks.
    auto narrow = [](const std::string &row) { return row.substr(0, FRAME_COL + 1); };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        run_options options;
        options.arg0 = "tarvelhelp";
        options.program = c.host ? TEST_HOST_BIN : "";
        options.term = c.term;
        options.rows = c.rows;
        options.cols = c.cols;
        options.lang = options.lc_all = c.locale;
        session &s = start(c.host ? std::vector<std::string>{} : std::vector{c.page}, options);
        if (c.host && c.text.empty()) {
            // The host goes on with its own screen; no window is drawn over it.
            EXPECT_ROW(s, 12, "                    host text under the window");
            ASSERT_TRUE(s.wait_until_quiet());
            EXPECT_EQ(s.output().find("+-"), std::string::npos) << "a frame was drawn";
            s.send("x");
            EXPECT_EQ(s.wait_exit(), exited_with(0));
            continue;
        }
        if (!c.refusal.empty()) {
            EXPECT_EQ(s.wait_exit(), exited_with(1));
            EXPECT_EQ(s.stderr_text(), c.refusal);
            EXPECT_EQ(s.output().find("dedazovade"), std::string::npos) << "no title is drawn";
            for (int row = 0; row < c.rows; ++row)
                EXPECT_EQ(s.row_text(row), std::string(size_t(c.cols), ' ')) << "row " << row;
            EXPECT_TRUE(is_in_normal_mode(s));
            continue;
        }
        EXPECT_ROW(s, 0, c.host ? "host screen" : TITLE);
        EXPECT_ROW(s, 1, narrow(FRAME_EDGE));
        EXPECT_ROW(s, c.row, narrow(page_row(c.text)));
        EXPECT_ROW(s, 21, narrow(page_row("")));
        EXPECT_ROW(s, 22, narrow(FRAME_EDGE));
        // The bottom-right corner is the terminal's very last cell here.
        EXPECT_TRUE(s.cells_look(FRAME_CELLS, FRAME_LOOK));
        s.send(" ");
        if (c.host) {
            EXPECT_ROW(s, 12, "                    host text under the window");
            s.send("x");
        }
        EXPECT_EQ(s.wait_exit(), exited_with(0));
        EXPECT_EQ(s.stderr_text(), "");
    }
}

// ---------------------------------------------------------------------------------------------
// Deep nesting

TEST_F(hostile_nesting, self_link_nests_to_the_depth_bound_on_a_small_stack_and_unwinds)
{
    // Files enough for many times the bound, so that only the bound stops the nesting, and a
    // stack of 1 MiB, which an unbounded viewer overflows some 4,000 levels down.
    const rlim_t files_wanted = 4 * rlim_t(MAX_PAGE_DEPTH) + OTHER_OPEN_FILES;
    rlimit files{};
    getrlimit(RLIMIT_NOFILE, &files);
    if (geteuid() != 0 && files.rlim_max < files_wanted)
        GTEST_SKIP() << "the open-file limit here is " << files.rlim_max << ", too low to hold "
                     << MAX_PAGE_DEPTH << " pages open at once with room to spare";
    write_file("help/self.cts", SELF_PAGE_FILE);
    run_options options;
    options.program = "/bin/sh";
    options.max_open_files = files_wanted;
    const std::string run_on_small_stack =
        "ulimit -s " + std::to_string(SMALL_STACK_KIB) + R"( && exec "$0" self)";
    session &s = start({"-c", run_on_small_stack, TARVELHELP_BIN}, options);
    ASSERT_SCREEN(s, SELF_PAGE);
    const int top_files = count_open_files(s.pid());  // the top level's stream among them
    // The top level marks its second entry, so that it alone looks different on the way back.
    s.send("j");
    ASSERT_ROWS(s, 2, SELF_PAGE_SECOND_MARKED);

    const int deepest = MAX_PAGE_DEPTH - 1;  // levels below the top
    for (int depth = 0; depth < deepest;) {
        const int batch = std::min(LEVEL_BATCH, deepest - depth);
        depth += batch;
        SCOPED_TRACE("down to level " + std::to_string(depth + 1));
        s.send(std::string(std::size_t(batch), 'l'));
        ASSERT_TRUE(wait_for_open_files(s, top_files + depth));
        EXPECT_SCREEN(s, SELF_PAGE);
    }
    s.send("l");  // one level past the bound
    EXPECT_SCREEN(s, ERROR_SCREEN);
    EXPECT_EQ(count_open_files(s.pid()), top_files + deepest) << "no file is opened past the bound";
    s.send(" ");
    EXPECT_SCREEN(s, SELF_PAGE);

    for (int depth = deepest; depth > 0;) {
        const int batch = std::min(LEVEL_BATCH, depth);
        depth -= batch;
        SCOPED_TRACE("back to level " + std::to_string(depth + 1));
        s.send(std::string(std::size_t(batch), ' '));
        ASSERT_TRUE(wait_for_open_files(s, top_files + depth));
        if (depth > 0)
            EXPECT_SCREEN(s, SELF_PAGE);
    }
    EXPECT_ROWS(s, 2, SELF_PAGE_SECOND_MARKED);
    EXPECT_FALSE(s.wait_exit(DEFAULT_QUIET).ended) << "the top level still waits";
    s.send(" ");
    EXPECT_EQ(s.wait_exit(), exited_with(0));
}

// Each level of a page that links to itself holds its file open, so under a low limit on open
// files the nesting ends in the error page; from there each space or h goes back one level.
TEST_F(hostile_nesting, self_link_under_a_low_file_limit_ends_in_the_error_page)
{
    write_file("help/loop.cts", "C:1 0\n"
                                "H:Loop\n"
                                "D:Every level starts here\n"
                                "L:loop\n"
                                "D:Deeper by the second entry\n"
                                "L:loop\n"
                                "D:Deeper by the third entry\n"
                                "L:loop.cts\n");
    // The page with its marker on screen row `marked` (3, 4 or 5).
    auto loop_screen = [](int marked) {
        const char *entries[] = {"Every level starts here", "Deeper by the second entry",
                                 "Deeper by the third entry"};
        std::vector<std::string> lines = {"Loop"};
        for (int i = 0; i < 3; ++i)
            lines.push_back((3 + i == marked ? "> " : "  ") + std::string(entries[i]));
        return framed_screen(lines);
    };
    // A new level starts with its marker on row 3. So that every step shows, odd levels go
    // deeper by the entry on row 4 and even levels by the entry on row 5; going back, the
    // marker then alternates between those two rows.
    auto exit_row = [](int level) { return level % 2 ? 4 : 5; };
    auto go_deeper = [&](session &s, int level) {
        s.send(exit_row(level) == 4 ? "jl" : "jjl");
    };

    run_options options;
    options.max_open_files = LOW_FILE_LIMIT;
    session &s = start({"loop"}, options);
    ASSERT_SCREEN(s, loop_screen(3));
    const int top_files = count_open_files(s.pid());  // the top level's stream among them
    const int free_files = int(LOW_FILE_LIMIT) - top_files;
    ASSERT_GE(free_files, 3) << "the limit leaves room for several levels";

    int level = 1;
    for (; level <= free_files; ++level) {
        SCOPED_TRACE("down from level " + std::to_string(level));
        go_deeper(s, level);
        ASSERT_TRUE(wait_for_open_files(s, top_files + level));
        ASSERT_SCREEN(s, loop_screen(3));
    }
    go_deeper(s, level);  // no stream left for one more level
    EXPECT_SCREEN(s, ERROR_SCREEN);

    s.send(" ");
    for (; level >= 1; --level) {
        SCOPED_TRACE("back at level " + std::to_string(level));
        ASSERT_SCREEN(s, loop_screen(exit_row(level)));
        ASSERT_TRUE(wait_for_open_files(s, top_files + level - 1));
        EXPECT_TRUE(s.cells_look(FRAME_CELLS, FRAME_LOOK));
        EXPECT_TRUE(s.cells_look({{exit_row(level), 2}}, MARKER_LOOK));
        if (level == 1) {
            EXPECT_FALSE(s.wait_exit(DEFAULT_QUIET).ended) << "the top level still waits";
        }
        s.send(level % 2 ? "h" : " ");
    }
    EXPECT_EQ(s.wait_exit(), exited_with(0));
}

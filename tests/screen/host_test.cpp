// The browser inside a host game (tests/screen/test_host.cpp): whatever input mode the host
// reads its keys in, the help waits for the player's keys and gives the mode back; the host may
// restart curses between two calls, keep a help_window of its own, and hears of a resize. And
// the viewer on a terminal that was left non-blocking.
#include "harness.h"
#include "screens.h"

#include <unistd.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

using namespace screen;

namespace {

// Longer than any host mode took to close the help by itself when empty reads counted as
// lost input (sixteen of them: halfdelay(1) took 1.6 s).
constexpr milliseconds PAST_THE_OLD_CLOSE = 2000ms;
// A help that waits without spinning uses next to nothing while nobody types.
constexpr double MAX_IDLE_CPU_SECONDS = 0.5;

const std::string CONTENTS_FILE =
    "C:2 0\nH:The host's help\nD:Using help\nL:usehelp.ifo\nD:The intro\nL:intro.ifo\n";
// Screen rows 1 to 4 of the contents page, as a grid.
const std::string CONTENTS_ROWS = "\n" + FRAME_EDGE + "|\n" + page_row("The host's help") + "|\n" +
                                  page_row("> Using help") + "|\n" + page_row("  The intro") + "|\n";
const std::string INTRO_ROW = page_row("The intro's text.");

// CPU seconds, user and system, that the running process PID has used.
double cpu_seconds(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The fields after the command's closing parenthesis, from the third field (state) on.
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::vector<std::string> field{std::istream_iterator<std::string>(fields), {}};
    if (field.size() < 13)
        return -1;
    return double(std::stol(field[11]) + std::stol(field[12])) / double(sysconf(_SC_CLK_TCK));
}

::testing::AssertionResult shows_contents(session &s, milliseconds deadline = DEFAULT_DEADLINE)
{
    return s.wait_for_rows(1, CONTENTS_ROWS, deadline);
}

// The contents page, left alone past the old close: still there, and nothing spun.
void leave_the_help_alone(session &s)
{
    ASSERT_TRUE(shows_contents(s));
    const double cpu_before = cpu_seconds(s.pid());
    ASSERT_TRUE(s.wait_until_quiet(PAST_THE_OLD_CLOSE, PAST_THE_OLD_CLOSE + DEFAULT_DEADLINE));
    EXPECT_FALSE(s.output_ended());
    EXPECT_TRUE(shows_contents(s, 0ms)) << "the help closed with no key pressed";
    EXPECT_LT(cpu_seconds(s.pid()) - cpu_before, MAX_IDLE_CPU_SECONDS);
}

// The contents page used: the marker, a nested page and back, and out.
void use_the_help(session &s)
{
    ASSERT_TRUE(shows_contents(s));
    s.send("j");
    EXPECT_ROW(s, 4, page_row("> The intro"));
    s.send("l");
    EXPECT_ROW(s, 2, INTRO_ROW);
    s.send("h");
    EXPECT_ROW(s, 4, page_row("> The intro"));
    s.send(" ");
}

class host_test : public screen_test {
  protected:
    void SetUp() override
    {
        write_file("help/contents.cts", CONTENTS_FILE);
        write_file("help/usehelp.ifo", "note\nUsing help.\n");
        write_file("help/intro.ifo", "note\nThe intro's text.\n");
    }

    session &start_host(const std::string &mode)
    {
        run_options options;
        options.program = TEST_HOST_BIN;
        return start({mode}, options);
    }
};

TEST_F(host_test, help_waits_for_keys_in_every_input_mode_and_gives_the_mode_back)
{
    // What the host reports after each call: its delay as curses has it, and "idle" once a
    // read of its own came back without a key (so halfdelay and the timer are still on).
    struct {
        const char *mode;
        const char *back;  // with N for the call's number
    } cases[] = {
        {"blocking", "back N: delay -1"},
        {"nodelay", "back N: delay 0 idle"},
        {"halfdelay", "back N: delay -1 idle"},
        {"timeout", "back N: delay 50 idle"},
        {"timer", "back N: delay -1 idle"},
        {"restart", "back N: delay -1"},  // curses ended and started again between the calls
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mode);
        session &s = start_host(c.mode);
        for (char call : {'1', '2'}) {
            SCOPED_TRACE(std::string("call ") + call);
            if (call == '1')
                leave_the_help_alone(s);
            else
                s.send("o");
            use_the_help(s);
            std::string back = c.back;
            back[back.find('N')] = call;
            EXPECT_ROW(s, 23, back);
            EXPECT_ROW(s, 12, "                    host text under the window");
            EXPECT_ROW(s, 2, "");
        }
        s.send("q");
        EXPECT_EQ(s.wait_exit(), exited_with(0));
    }
}

TEST_F(host_test, a_help_window_of_the_host_is_left_as_it_was)
{
    session &s = start_host("own-window");
    ASSERT_TRUE(shows_contents(s));
    s.send(" ");
    EXPECT_ROW(s, 23, "back 1: delay -1 kept");
    EXPECT_ROW(s, 6, std::string(42, ' ') + "the host's own window");
    s.send("q");
    EXPECT_EQ(s.wait_exit(), exited_with(0));
}

TEST_F(host_test, a_resize_during_the_help_reaches_the_host_after_the_call)
{
    session &s = start_host("blocking");
    ASSERT_TRUE(shows_contents(s));
    s.resize(20, 60);  // too small for the window: the help waits
    s.resize(30, 100);
    EXPECT_ROW(s, 3, page_row("> Using help"));
    EXPECT_ROW(s, 22, FRAME_EDGE);
    s.send(" ");
    EXPECT_ROW(s, 23, "back 1: delay -1 resized to 30x100");
    s.send("q");
    EXPECT_EQ(s.wait_exit(), exited_with(0));
}

TEST_F(host_test, the_viewer_waits_for_keys_on_a_terminal_left_non_blocking)
{
    // Another program left O_NONBLOCK on the terminal; the viewer starts on it as it is.
    run_options options;
    options.program = "/usr/bin/python3";
    session &s = start({"-c",
                        "import fcntl, os, sys\n"
                        "flags = fcntl.fcntl(0, fcntl.F_GETFL)\n"
                        "fcntl.fcntl(0, fcntl.F_SETFL, flags | os.O_NONBLOCK)\n"
                        "os.execv(sys.argv[1], sys.argv[1:])\n",
                        TARVELHELP_BIN, "contents"},
                       options);
    leave_the_help_alone(s);
    use_the_help(s);
    EXPECT_EQ(s.wait_exit(), exited_with(0));
}

}  // namespace

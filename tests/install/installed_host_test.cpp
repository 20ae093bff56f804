// The hosts built against the installed package: each links, starts, opens the help browser
// over its own screen, and gets its screen back.
#include <gtest/gtest.h>

#include <string>

#include "harness.h"

#if !defined(HOST_C_BIN) || !defined(HOST_CPP_BIN)
#error "HOST_C_BIN and HOST_CPP_BIN must name the hosts built against the installed package"
#endif

namespace {

// Each test first writes a contents page with one heading and one entry linking usehelp.ifo, and
// writes that two-line page into the help folder before the host starts.
class installed_host : public screen::screen_test {
  protected:
    void SetUp() override
    {
        write_file("help/contents.cts", "C:1 0\nH:Installed help\nD:Using help\nL:usehelp.ifo\n");
        write_file("help/usehelp.ifo", "Using help\nThe keys.\n");
    }
};

// These are screen rows 1 to 3 with the help open over the host: the frame's top edge, the
// heading, and the one entry under the marker.
constexpr const char *CONTENTS_ROWS = R"(
 +----------------------------------------------------------------------------+ |
 |Installed help                                                              | |
 |> Using help                                                                | |
)";

// The nested page through the installed loader, and back.
void follow_the_link_and_back(screen::session &host)
{
    // The first line of usehelp.ifo is passed over, so its second line, The keys., is the first
    // one shown, on row 2; h then brings the menu back with the marker still on row 3.
    host.send("l");
    EXPECT_ROW(host, 2, " |The keys.                                                                   |");
    host.send("h");
    EXPECT_ROW(host, 3, " |> Using help                                                                |");
}

TEST_F(installed_host, the_readme_example_in_c_opens_the_help_and_gets_its_screen_back)
{
    screen::run_options options;
    options.program = HOST_C_BIN;
    // The C host runs with no arguments, draws its own line on row 0 and opens the help only when
    // it reads ?.
    screen::session &host = start({}, options);
    EXPECT_ROW(host, 0, "My game: ? for help, q to quit");
    host.send("?");
    EXPECT_ROWS(host, 1, CONTENTS_ROWS);
    follow_the_link_and_back(host);
    host.send(" ");
    // Space leaves the help: row 2 is blank again and row 0 still holds the host's line, so the
    // host's screen came back.
    EXPECT_ROW(host, 2, "");
    EXPECT_ROW(host, 0, "My game: ? for help, q to quit");
    host.send("q");
    EXPECT_EQ(exited_with(0), host.wait_exit());
}

TEST_F(installed_host, the_cpp_host_in_nodelay_mode_keeps_the_help_until_it_is_left)
{
    screen::run_options options;
    options.program = HOST_CPP_BIN;
    screen::session &host = start({"nodelay"}, options);
    EXPECT_ROWS(host, 1, CONTENTS_ROWS);
    follow_the_link_and_back(host);
    host.send(" ");
    EXPECT_ROW(host, 23, "back 1: delay 0 idle");
    EXPECT_ROW(host, 0, "host screen");
    host.send("q");
    EXPECT_EQ(exited_with(0), host.wait_exit());
}

}  // namespace

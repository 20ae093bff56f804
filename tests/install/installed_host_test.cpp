// The host game built against the installed package: it links, starts, opens
// the help browser over its own screen, and gets its screen back.
#include <gtest/gtest.h>

#include <string>

#include "harness.h"

#ifndef HOST_BIN
#error "HOST_BIN must name the host built against the installed package"
#endif

namespace {

class installed_host : public screen::screen_test {};

TEST_F(installed_host, OpensTheContentsPageAndGivesTheScreenBack)
{
    write_file("help/contents.cts", "C:1 0\nH:Installed help\nD:Using help\nL:usehelp.ifo\n");
    write_file("help/usehelp.ifo", "Using help\nThe keys.\n");
    screen::run_options options;
    options.program = HOST_BIN;
    screen::session &host = start({}, options);

    EXPECT_ROW(host, 0, "host game");
    EXPECT_ROWS(host, 1, R"(
 +----------------------------------------------------------------------------+ |
 |Installed help                                                              | |
 |> Using help                                                                | |
)");
    host.send("l");  // the nested page, through the installed loader
    EXPECT_ROW(host, 2, " |The keys.                                                                   |");
    host.send("h");
    EXPECT_ROW(host, 3, " |> Using help                                                                |");
    host.send(" ");
    EXPECT_ROW(host, 23, "host game again");
    EXPECT_ROW(host, 1, "");
    host.send("q");
    EXPECT_EQ(exited_with(0), host.wait_exit());
}

}  // namespace

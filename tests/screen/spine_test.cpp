// Screen tests of the viewer from end to end: the command line, start-up and shutdown, the
// frame and the error page, and how page names turn into files.
#include "harness.h"
#include "screens.h"

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <string_view>
#include <vector>

using namespace screen;

namespace {

const std::vector<std::string> USAGE_LINES = {
    "This is tarvelhelp, the standalone version of the game\n",
    "Tarvel's built-in helpfile browser.\n",
    " Usage:\n",
    "  %s helpfile\n",
    " where helpfile may or may not have a directory specified,\n",
    " and may or may not specify the file extension.\n",
    " If the given file has a bad format or the wrong extension,\n",
    " an error page is shown instead.\n",
};

std::string usage_text(const std::string &program)
{
    std::string text;
    for (const std::string &line : USAGE_LINES) {
        std::string shown = line;
        if (auto at = shown.find("%s"); at != std::string::npos)
            shown.replace(at, 2, program);
        text += shown;
    }
    return text;
}

// A contents file that names itself on the first text row of the window.
std::string contents_file(std::string_view heading)
{
    return "C:1 0\nH:" + std::string(heading) + "\nD:an entry\nL:intro\n";
}

// The viewer's own cases, apart from the other screen_test cases in the same run.
class spine_test : public screen_test {
};

// Leave the page with space; the viewer must then end normally.
void leave_and_expect_exit(session &s)
{
    s.send(" ");
    EXPECT_EQ(s.wait_exit(), exited_with(0));
}

} // namespace

TEST_F(spine_test, command_lines_that_show_no_page)
{
    const std::string usage = usage_text("my-help-viewer");
    struct {
        const char *name;
        std::vector<std::string> args;
        int status;
        std::string out; // standard output, which is the terminal
        std::string err;
    } cases[] = {
        {"no argument", {}, 1, "", usage},
        {"two arguments", {"intro", "contents"}, 1, "", usage},
        {"three arguments", {"intro", "contents", "combat"}, 1, "", usage},
        {"two empty arguments", {"", ""}, 1, "", usage},
        {"--help", {"--help"}, 0, usage, ""},
        {"--version", {"--version"}, 0, "tarvelhelp " TARVELHELP_VERSION "\n", ""},
        {"--help and a page name", {"--help", "intro"}, 1, "", usage},
    };
    write_file("help/intro.ifo", info_file({"intro"}));
    run_options options;
    options.arg0 = "my-help-viewer";
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        session &s = start(c.args, options);
        EXPECT_EQ(s.wait_exit(), exited_with(c.status));
        // The terminal turns each line end into CR LF; anything else would be curses starting.
        std::string out;
        for (char ch : c.out)
            out += ch == '\n' ? "\r\n" : std::string(1, ch);
        EXPECT_EQ(s.output(), out);
        EXPECT_EQ(s.stderr_text(), c.err);
    }
    // Asked for, the text must arrive: one that cannot be written is no success.
    run_options shell;
    shell.program = "/bin/sh";
    for (const char *option : {"--help", "--version"}) {
        SCOPED_TRACE(std::string(option) + " into a full disk");
        session &s =
            start({"-c", "exec \"$0\" " + std::string(option) + " >/dev/full", TARVELHELP_BIN},
                  shell);
        EXPECT_EQ(s.wait_exit(), exited_with(1));
        EXPECT_EQ(s.stderr_text(), TARVELHELP_BIN ": cannot write to standard output: "
                                                  "No space left on device\n");
    }
}

TEST_F(spine_test, error_page_in_its_frame_under_the_title)
{
    session &s = start({"nosuch"});
    EXPECT_SCREEN(s, ERROR_SCREEN);
    // All four corners, the bottom-right one (the window's last cell) included.
    EXPECT_TRUE(s.cells_look(FRAME_CELLS, FRAME_LOOK));
    EXPECT_TRUE(s.cells_look(rect_cells(9, 14, 9, 62), TEXT_LOOK))
        << "the error texts are plain text, not in the frame's colour";
    EXPECT_TRUE(s.cells_look(rect_cells(0, 21, 0, 57), TEXT_LOOK))
        << "the title is plain text";
    EXPECT_EQ(s.stderr_text(), "");
    leave_and_expect_exit(s);
}

TEST_F(spine_test, only_space_leaves_the_error_page)
{
    session &s = start({"nosuch"});
    ASSERT_SCREEN(s, ERROR_SCREEN);
    ASSERT_TRUE(s.wait_until_quiet()); // curses' closing attribute reset may still be on its way
    s.mark();
    // Keys that leave, open or move on other pages: h, the line ends, letters, and the
    // keypad's keys as a terminal sends them in keypad mode and in its normal mode.
    s.send("h\r\nxK\x1b[A\x1b[B\x1bOA\x1bOB\x1bOD\x1b[D\x1bOC\x1bOM\x1bOH\x1bOF\x1b[5~\x1b[6~");
    ASSERT_TRUE(s.wait_until_quiet());
    EXPECT_EQ(s.bytes_since_mark(), 0u) << "the error page must not react to any of these keys";
    EXPECT_FALSE(s.wait_exit(0ms).ended);

    s.send(" ");
    EXPECT_EQ(s.wait_exit(), exited_with(0));
    EXPECT_SCREEN(s, TITLE_SCREEN);
}

TEST_F(spine_test, names_that_find_a_page)
{
    write_file("help/intro.ifo", info_file({"info help/intro.ifo"}));
    write_file("help/intro.cts", contents_file("contents help/intro.cts"));
    write_file("help/menu.cts", contents_file("contents help/menu.cts"));
    write_file("docs/intro.ifo", info_file({"info docs/intro.ifo"}));
    write_file("docs/intro.cts", contents_file("contents docs/intro.cts"));
    write_file("help/.ifo", info_file({"info help/.ifo"}));
    write_file("help/-h.ifo", info_file({"info help/-h.ifo"}));
    write_file("help/sub\\page.ifo", info_file({"info help/sub\\page.ifo"}));
    write_file("sub\\page.ifo", info_file({"info sub\\page.ifo, never shown"}));
    make_dir("help/both.ifo");
    write_file("help/both.cts", contents_file("contents help/both.cts"));
    write_file("help/syntax.ifo", "C:1 0\nH:a heading in an info file\nD:an entry\nL:intro\n");

    struct {
        const char *name;
        std::string page;
        std::string first_row; // text row 1 of the window
    } cases[] = {
        {"no extension: the .ifo before the .cts", "intro", "info help/intro.ifo"},
        {"with .ifo", "intro.ifo", "info help/intro.ifo"},
        {"with .cts", "intro.cts", "contents help/intro.cts"},
        {"no extension, only the .cts exists", "menu", "contents help/menu.cts"},
        {"a directory part is not prefixed", "docs/intro", "info docs/intro.ifo"},
        {"a directory part and .cts", "docs/intro.cts", "contents docs/intro.cts"},
        {"help/ named by hand", "help/intro", "info help/intro.ifo"},
        {"an absolute name", dir.path() + "/docs/intro.ifo", "info docs/intro.ifo"},
        {"the empty name", "", "info help/.ifo"},
        {"a backslash is no separator", "sub\\page", "info help/sub\\page.ifo"},
        {"a name like an option other than the two", "-h", "info help/-h.ifo"},
        {"a directory named .ifo is passed over", "both", "contents help/both.cts"},
        // The first line "C:1 0" is passed over as any info page's first line is.
        {"the kind follows the name, not the contents", "syntax", "H:a heading in an info file"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        session &s = start({c.page});
        EXPECT_ROW(s, 2, page_row(c.first_row));
        leave_and_expect_exit(s);
    }
}

TEST_F(spine_test, names_that_bring_the_error_page)
{
    // Every name here has a file that a looser resolver would open.
    write_file("help/intro.ifo", info_file({"info help/intro.ifo"}));
    write_file("help/intro.txt", info_file({"help/intro.txt"}));
    write_file("help/INTRO.IFO", info_file({"help/INTRO.IFO"}));
    write_file("help/intro.", info_file({"help/intro."}));
    write_file("docs/intro.ifo", info_file({"docs/intro.ifo"}));
    write_file("docs.old/intro.ifo", info_file({"docs.old/intro.ifo"}));
    make_dir("help/dir.ifo");
    // Nothing ever writes to this FIFO: opening it must not wait for a writer.
    ASSERT_EQ(mkfifo((dir.path() + "/help/fifo.ifo").c_str(), 0644), 0);
    // A device would feed the reader for ever.
    ASSERT_EQ(symlink("/dev/zero", (dir.path() + "/help/zero.ifo").c_str()), 0);
    const std::string base = dir.path().substr(dir.path().rfind('/') + 1);

    struct {
        const char *name;
        std::string page;
    } cases[] = {
        {"a missing page", "nosuch"},
        {"an extension that is no page kind", "intro.txt"},
        {"extensions are compared with case", "INTRO.IFO"},
        {"a name ending in a dot", "intro."},
        // The last "." is in "..", which makes the extension "./<dir>/docs/intro".
        {"a dot in the directory part", "../" + base + "/docs/intro"},
        {"a dotted directory", "docs.old/intro"},
        {"a directory named as the page", "dir.ifo"},
        {"a directory as the only candidate", "dir"},
        {"a FIFO is no page file", "fifo.ifo"},
        {"a device is no page file", "zero.ifo"},
        {"a name too long to open", std::string(10000, 'a')},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        session &s = start({c.page});
        EXPECT_SCREEN(s, ERROR_SCREEN);
        leave_and_expect_exit(s);
    }
}

TEST_F(spine_test, an_unreadable_info_file_gives_way_to_the_contents_file)
{
    write_file("help/intro.ifo", info_file({"info help/intro.ifo"}));
    write_file("help/intro.cts", contents_file("contents help/intro.cts"));
    run_options options;
    if (std::string why = make_unreadable_to_viewer("help/intro.ifo", options); !why.empty())
        GTEST_SKIP() << why;
    session &s = start({"intro"}, options);
    EXPECT_ROW(s, 2, page_row("contents help/intro.cts"));
    leave_and_expect_exit(s);
}

TEST_F(spine_test, line_ends_cr_lf_and_lone_cr_read_like_lf)
{
    struct {
        const char *name;
        std::string file;
    } cases[] = {
        {"LF", "first\nline 01\nline 02\n"},
        {"CR LF", "first\r\nline 01\r\nline 02\r\n"},
        {"lone CR", "first\rline 01\rline 02\r"},
    };
    // Had a CR LF pair ended two lines, an empty line would stand between the two.
    const std::string expected =
        grid_of({page_row("line 01"), page_row("line 02"), page_row("")});
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        write_file("help/intro.ifo", c.file);
        session &s = start({"intro"});
        EXPECT_ROWS(s, 2, expected);
        leave_and_expect_exit(s);
    }
}

TEST_F(spine_test, an_unknown_terminal_gives_the_start_up_failure)
{
    run_options options;
    options.term = "nosuchterm";
    session &s = start({"intro"}, options);
    EXPECT_EQ(s.wait_exit(), exited_with(1));
    EXPECT_EQ(s.stderr_text(),
              "Yarg! Dedazovade couldn't initialise the terminal display! Giving up.\n");
}

TEST_F(spine_test, a_host_opens_the_contents_and_gets_its_screen_back)
{
    write_file("help/contents.cts", contents_file("the host's contents"));
    run_options options;
    options.program = TEST_HOST_BIN;
    session &s = start({}, options);
    EXPECT_ROW(s, 2, page_row("the host's contents"));
    EXPECT_ROW(s, 3, page_row("> an entry"));
    EXPECT_ROW(s, 0, "host screen");
    EXPECT_ROW(s, 23, "host bottom line");

    s.send(" ");
    EXPECT_SCREEN(s, R"(
host screen                                                                     |
                                                                                |
                                                                                |
                                                                                |
                                                                                |
                                                                                |
                                                                                |
                                                                                |
                                                                                |
                                                                                |
                                                                                |
                                                                                |
                    host text under the window                                  |
                                                                                |
                                                                                |
                                                                                |
                                                                                |
                                                                                |
                                                                                |
                                                                                |
                                                                                |
                                                                                |
                                                                                |
host bottom line                                                                |
)");
    s.send("x");
    EXPECT_EQ(s.wait_exit(), exited_with(0));
}

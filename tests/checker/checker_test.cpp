// The checker on whole help trees: the files of a tree in, its exact report
// lines and exit status out.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "checker_run.h"

namespace {

using files = std::map<std::string, std::string>;

constexpr int CLEAN = 0;
constexpr int FAULTS = 1;
constexpr int USAGE = 2;

const std::string USEHELP = "Using help\nThe keys.\n";
const std::string INFO = "Title line, passed over\nSome text.\n";
const std::string LONG_LINE = std::string(76, 'x');

struct tree_case {
    std::string name;
    files tree;                      // paths relative to the test directory
    std::vector<std::string> args;   // the checker runs in the test directory
    std::vector<std::string> expected;
    int status;
    std::string cwd = "";  // where the checker runs, under the test directory
};

void check_tree_cases(const std::vector<tree_case> &cases)
{
    for (const tree_case &row : cases) {
        SCOPED_TRACE(row.name);
        tree_dir dir;
        for (const auto &[path, bytes] : row.tree)
            dir.write(path, bytes);
        const checker_run run = run_checker(dir.path() + "/" + row.cwd, row.args);
        EXPECT_EQ(row.expected, run.lines);
        EXPECT_EQ(row.status, run.status);
        EXPECT_EQ("", run.errors);
    }
}

TEST(Checker, CleanTrees)
{
    check_tree_cases({
        {"the two fixed pages alone",
         {{"help/contents.cts", "C:1 0\nH:Help\n"}, {"help/usehelp.ifo", USEHELP}},
         {},
         {},
         CLEAN},
        {"a nested menu with a link back to the top (pages may link in a circle)",
         {{"help/contents.cts", "C:1 0\nD:Combat\nL:combat\n"},
          {"help/combat.cts", "C:1 0\nD:Attacking\nL:attack.ifo\nD:Back to the top\nL:contents.cts\n"},
          {"help/attack.ifo", INFO},
          {"help/usehelp.ifo", USEHELP}},
         {"help"},
         {},
         CLEAN},
        {"CR LF line ends, a comment, a link line ending with the file",
         {{"help/contents.cts", "# top\r\nC:1 0\r\nD:Intro\r\nL:intro"},
          {"help/intro.ifo", "T\r\nline\r\n"},
          {"help/usehelp.ifo", USEHELP}},
         {},
         {},
         CLEAN},
        {"files that are not pages are not read: other extensions, capitals, a directory named x.ifo",
         {{"help/contents.ifo/", ""},
          {"help/contents.cts", "C:1 0\nD:Intro\nL:intro\n"},
          {"help/intro.ifo", INFO},
          {"help/usehelp.ifo", USEHELP},
          {"help/README", LONG_LINE},
          {"help/old.IFO", LONG_LINE},
          {"help/notes.ifo.bak", LONG_LINE}},
         {},
         {},
         CLEAN},
        {"a name with a \"/\" is taken from the viewer's directory, the parent of DIR",
         {{"help/contents.cts", "C:1 0\nD:Deep\nL:help/rules/deep.ifo\nD:Beside\nL:extra/beside.cts\n"},
          {"help/rules/deep.ifo", INFO},
          {"extra/beside.cts", "C:1 0\nH:Beside the help directory\n"},
          {"help/usehelp.ifo", USEHELP}},
         {"help"},
         {},
         CLEAN},
        {"a trailing slash on DIR changes nothing",
         {{"help/contents.cts", "C:1 0\nD:Intro\nL:intro\n"},
          {"help/intro.ifo", INFO},
          {"help/usehelp.ifo", USEHELP}},
         {"help/"},
         {},
         CLEAN},
        {"DIR/. is DIR: a name with a \"/\" is still taken from DIR's parent",
         {{"help/contents.cts", "C:1 0\nD:Intro\nL:intro\nD:Deep\nL:help/rules/deep.ifo\n"},
          {"help/intro.ifo", INFO},
          {"help/rules/deep.ifo", INFO},
          {"help/usehelp.ifo", USEHELP}},
         {"help/."},
         {},
         CLEAN},
        {"DIR given as \".\": a page linked through its parent is the page found in it",
         {{"help/contents.cts", "C:1 0\nD:Intro\nL:intro\nD:Deep\nL:help/rules/deep.ifo\n"},
          {"help/intro.ifo", INFO},
          {"help/rules/deep.ifo", INFO},
          {"help/usehelp.ifo", USEHELP}},
         {"."},
         {},
         CLEAN,
         "help"},
    });
}

TEST(Checker, FaultsOfPageFiles)
{
    check_tree_cases({
        {"an info line over 75 characters, with the file line that holds it",
         {{"help/contents.cts", "C:1 0\nH:Help\n"},
          {"help/usehelp.ifo", "Using help\nfine\n" + LONG_LINE + "\n"}},
         {},
         {"help: page \"usehelp.ifo\": page is bad (help/usehelp.ifo:3)",
          "help/usehelp.ifo:3: line is 76 characters; at most 75"},
         FAULTS},
        {"a byte 0x1A ends nothing: the line after it is read and checked (a Windows text stream would stop)",
         {{"help/contents.cts", "C:1 0\r\nH:Help\x1a\r\n"},
          {"help/usehelp.ifo", "Using help\r\nfine\x1a\r\n" + LONG_LINE + "\r\n"}},
         {},
         {"help: page \"usehelp.ifo\": page is bad (help/usehelp.ifo:3)",
          "help/usehelp.ifo:3: line is 76 characters; at most 75"},
         FAULTS},
        {"a contents grammar fault: a heading inside an entry",
         {{"help/contents.cts", "C:1 0\nD:Intro\nH:Oops\nL:intro\n"}, {"help/usehelp.ifo", USEHELP}},
         {},
         {"help: page \"contents\": page is bad (help/contents.cts:3)",
          "help/contents.cts:3: heading inside an entry, before its link line"},
         FAULTS},
        {"a bad page that nothing links to: its fault and a warning",
         {{"help/contents.cts", "C:1 0\nH:Help\n"},
          {"help/usehelp.ifo", USEHELP},
          {"help/stray.cts", "C:1 0\nC:2 0\n"}},
         {},
         {"help/stray.cts: warning: no link from \"contents\" reaches this page",
          "help/stray.cts:2: second header line"},
         FAULTS},
    });
}

TEST(Checker, LinksAndFixedPages)
{
    check_tree_cases({
        {"an empty help directory: both fixed pages missing",
         {{"help/", ""}},
         {},
         {"help: page \"contents\": page is missing (tried help/contents.ifo, help/contents.cts)",
          "help: page \"usehelp.ifo\": page is missing (tried help/usehelp.ifo)"},
         FAULTS},
        {"a link to a missing page names the linking file and the link's line",
         {{"help/contents.cts", "C:1 0\nH:Help\n\nD:Intro\nL:intro\nD:Defending\nD:more\nL:defend\n"},
          {"help/intro.ifo", INFO},
          {"help/usehelp.ifo", USEHELP}},
         {},
         {"help/contents.cts:8: link \"defend\": page is missing (tried help/defend.ifo, help/defend.cts)"},
         FAULTS},
        {"a link to a bad page: the link, and the page's own fault",
         {{"help/contents.cts", "C:1 0\nD:Attack\nL:attack.ifo\n"},
          {"help/attack.ifo", "Attack\n" + LONG_LINE},
          {"help/usehelp.ifo", USEHELP}},
         {},
         {"help/attack.ifo:2: line is 76 characters; at most 75",
          "help/contents.cts:3: link \"attack.ifo\": page is bad (help/attack.ifo:2)"},
         FAULTS},
        {"every link to a bad page is reported, a bad page's fault once",
         {{"help/contents.cts", "C:1 0\nD:A\nL:bad\nD:B\nL:bad.ifo\n"},
          {"help/bad.ifo", "Bad\n" + LONG_LINE},
          {"help/usehelp.ifo", USEHELP}},
         {},
         {"help/bad.ifo:2: line is 76 characters; at most 75",
          "help/contents.cts:3: link \"bad\": page is bad (help/bad.ifo:2)",
          "help/contents.cts:5: link \"bad.ifo\": page is bad (help/bad.ifo:2)"},
         FAULTS},
        {"the .ifo file comes first: a bad contents.ifo hides a good contents.cts",
         {{"help/contents.ifo", "Contents\n" + LONG_LINE},
          {"help/contents.cts", "C:1 0\nH:Help\n"},
          {"help/usehelp.ifo", USEHELP}},
         {},
         {"help: page \"contents\": page is bad (help/contents.ifo:2)",
          "help/contents.cts: warning: no link from \"contents\" reaches this page",
          "help/contents.ifo:2: line is 76 characters; at most 75"},
         FAULTS},
        {"a directory named like a page is a file that cannot be opened",
         {{"help/contents.cts", "C:1 0\nD:Attack\nL:attack.ifo\n"},
          {"help/attack.ifo/", ""},
          {"help/usehelp.ifo", USEHELP}},
         {},
         {"help/contents.cts:3: link \"attack.ifo\": page is missing (tried help/attack.ifo)"},
         FAULTS},
        {"names of Windows devices are files that cannot be opened: nothing waits on the console",
         {{"help/contents.cts", "C:1 0\nD:Console\nL:CON.ifo\nD:Nothing\nL:NUL\n"}, {"help/usehelp.ifo", USEHELP}},
         {},
         {"help/contents.cts:3: link \"CON.ifo\": page is missing (tried help/CON.ifo)",
          "help/contents.cts:5: link \"NUL\": page is missing (tried help/NUL.ifo, help/NUL.cts)"},
         FAULTS},
        {"an empty link name is looked for as the files .ifo and .cts",
         {{"help/contents.cts", "C:1 0\nD:Nothing\nL:\n"}, {"help/usehelp.ifo", USEHELP}},
         {},
         {"help/contents.cts:3: link \"\": page is missing (tried help/.ifo, help/.cts)"},
         FAULTS},
        {"bytes that are not printable ASCII are escaped, so no page can drive the terminal",
         {{"help/contents.cts", "C:1 0\nD:Clear the screen\nL:\x1b[2J\n"}, {"help/usehelp.ifo", USEHELP}},
         {},
         {"help/contents.cts:3: link \"\\x1b[2J\": page is missing (tried help/\\x1b[2J.ifo, help/\\x1b[2J.cts)"},
         FAULTS},
#ifndef _WIN32  // Windows file names hold neither control characters nor a backslash
        {"a file name that is not printable ASCII is escaped",
         {{"help/contents.cts", "C:1 0\nH:Help\n"}, {"help/usehelp.ifo", USEHELP}, {"help/\x01\\.ifo", INFO}},
         {},
         {"help/\\x01\\x5c.ifo: warning: no link from \"contents\" reaches this page"},
         CLEAN},
#endif
        {"a page reached outside DIR is read and checked like any other",
         {{"help/contents.cts", "C:1 0\nD:Beside\nL:extra/beside.cts\n"},
          {"extra/beside.cts", "C:1 0\nD:Gone\nL:gone\n"},
          {"help/usehelp.ifo", USEHELP}},
         {"help"},
         {"extra/beside.cts:3: link \"gone\": page is missing (tried help/gone.ifo, help/gone.cts)"},
         FAULTS},
        {"a DIR not named help: names without \"/\" look in DIR, names with one beside it",
         {{"pages/contents.cts", "C:1 0\nD:Intro\nL:intro\nD:Here\nL:pages/intro.ifo\nD:Not here\nL:help/intro.ifo\n"},
          {"pages/intro.ifo", INFO},
          {"pages/usehelp.ifo", USEHELP}},
         {"pages"},
         {"pages/contents.cts:7: link \"help/intro.ifo\": page is missing (tried help/intro.ifo)"},
         FAULTS},
    });
}

TEST(Checker, HugePageFileIsBadAtItsLimit)
{
    // A sparse file: a comment line of a gigabyte of NUL bytes that takes no room on the disk.
    tree_dir dir;
    dir.write("help/contents.cts", "C:1 0\nD:Big\nL:big\n");
    dir.write("help/usehelp.ifo", USEHELP);
    dir.write("help/big.cts", "#");
    std::filesystem::resize_file(dir.path() + "/help/big.cts", std::uintmax_t(1) << 30);
    const checker_run run = run_checker(dir.path(), {});
    EXPECT_EQ((std::vector<std::string>{"help/big.cts:1: file is longer than 1048576 characters",
                                        "help/contents.cts:3: link \"big\": page is bad (help/big.cts:1)"}),
              run.lines);
    EXPECT_EQ(FAULTS, run.status);
    EXPECT_EQ("", run.errors);
}

// FIFOs, symbolic links and the kernel's report of each open are POSIX's; on
// Windows the devices' names stand for them (a row of LinksAndFixedPages).
#ifndef _WIN32
TEST(Checker, LinkTargetsThatAreNoFilesAreNeverOpened)
{
    // Opening a device can act by itself (a pty is allocated, a watchdog armed); a FIFO shows
    // whether the checker opens such a file before it refuses it. The kernel reports each open
    // as it happens.
    tree_dir dir;
    dir.write("help/contents.cts", "C:1 0\nD:FIFO\nL:fifo.ifo\nD:Link to it\nL:link\n");
    dir.write("help/usehelp.ifo", USEHELP);
    const std::string fifo = dir.path() + "/help/fifo.ifo";
    ASSERT_EQ(0, mkfifo(fifo.c_str(), 0644));
    ASSERT_EQ(0, symlink("fifo.ifo", (dir.path() + "/help/link.ifo").c_str()));
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, fifo.c_str(), IN_OPEN), 0);

    const checker_run run = run_checker(dir.path(), {});
    EXPECT_EQ((std::vector<std::string>{
                  "help/contents.cts:3: link \"fifo.ifo\": page is missing (tried help/fifo.ifo)",
                  "help/contents.cts:5: link \"link\": page is missing (tried help/link.ifo, help/link.cts)"}),
              run.lines);
    EXPECT_EQ(FAULTS, run.status);
    char events[4096];
    EXPECT_LT(read(watch, events, sizeof events), 0) << "the FIFO was opened";
    close(watch);
}
#endif

TEST(Checker, UnreachedPages)
{
    check_tree_cases({
        {"pages that only unreached pages link to are unreached too; warnings alone pass",
         {{"help/contents.cts", "C:1 0\nH:Help\n"},
          {"help/usehelp.ifo", USEHELP},
          {"help/orphan.cts", "C:1 0\nD:Leaf\nL:leaf\n"},
          {"help/leaf.ifo", INFO},
          {"help/sub/deep.ifo", INFO}},
         {},
         {"help/leaf.ifo: warning: no link from \"contents\" reaches this page",
          "help/orphan.cts: warning: no link from \"contents\" reaches this page",
          "help/sub/deep.ifo: warning: no link from \"contents\" reaches this page"},
         CLEAN},
        {"a page whose name holds two dots is a page like any other",
         {{"help/contents.cts", "C:1 0\nH:Help\n"},
          {"help/usehelp.ifo", USEHELP},
          {"help/v1.2.ifo", INFO},
          {"help/v1.2.cts", "C:1 0\nC:2 0\n"}},
         {},
         {"help/v1.2.cts: warning: no link from \"contents\" reaches this page",
          "help/v1.2.cts:2: second header line",
          "help/v1.2.ifo: warning: no link from \"contents\" reaches this page"},
         FAULTS},
        {"the page on using help is reached from every contents page, linked or not",
         {{"help/contents.cts", "C:1 0\nD:Keys\nL:usehelp.ifo\n"}, {"help/usehelp.ifo", USEHELP}},
         {},
         {},
         CLEAN},
    });
}

TEST(Checker, CommandLine)
{
    const files tree = {{"help/contents.cts", "C:1 0\nH:Help\n"}, {"help/usehelp.ifo", USEHELP}};
    const struct {
        std::string name;
        std::vector<std::string> args;
        int status;
        bool usage_on_stderr;
    } cases[] = {
        {"no argument: the directory help", {}, CLEAN, false},
        {"two directories", {"help", "help"}, USAGE, true},
        {"an unknown option", {"-v"}, USAGE, true},
        {"a directory that is not there", {"nothere"}, USAGE, false},
        {"a file instead of a directory", {"help/usehelp.ifo"}, USAGE, false},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        tree_dir dir;
        for (const auto &[path, bytes] : tree)
            dir.write(path, bytes);
        const checker_run run = run_checker(dir.path(), row.args);
        EXPECT_EQ(row.status, run.status);
        EXPECT_EQ(std::vector<std::string>{}, run.lines);
        EXPECT_EQ(row.usage_on_stderr, run.errors.starts_with("usage: ")) << run.errors;
        EXPECT_EQ(row.status == CLEAN, run.errors.empty()) << run.errors;
    }
}

#ifndef _WIN32  // a full device to write to is Linux's /dev/full
TEST(Checker, AReportThatCannotBeWrittenFails)
{
    // Standard output on a full device: every report line is lost, so only a tree that
    // has nothing to report may pass.
    const struct {
        std::string name;
        files tree;
        int status;
    } cases[] = {
        {"a clean tree: nothing to write", {{"help/contents.cts", "C:1 0\nH:Help\n"}, {"help/usehelp.ifo", USEHELP}},
         CLEAN},
        {"warnings only",
         {{"help/contents.cts", "C:1 0\nH:Help\n"}, {"help/usehelp.ifo", USEHELP}, {"help/stray.ifo", INFO}},
         USAGE},
        {"a fault", {{"help/contents.cts", "C:1 0\nD:Lost\nL:lost\n"}, {"help/usehelp.ifo", USEHELP}},
         USAGE},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        tree_dir dir;
        for (const auto &[path, bytes] : row.tree)
            dir.write(path, bytes);
        const checker_run run = run_checker(dir.path(), {}, "/dev/full");
        EXPECT_EQ(row.status, run.status);
        EXPECT_EQ(row.status != CLEAN, run.errors.ends_with(": cannot write the report\n")) << run.errors;
    }
}
#endif

TEST(Checker, HelpOptionPrintsUsageAndSucceeds)
{
    tree_dir dir;
    const checker_run run = run_checker(dir.path(), {"--help"});
    EXPECT_EQ(CLEAN, run.status);
    ASSERT_FALSE(run.lines.empty());
    EXPECT_TRUE(run.lines[0].starts_with("usage: ")) << run.lines[0];
    EXPECT_EQ("", run.errors);
}

}  // namespace

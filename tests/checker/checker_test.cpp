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

// Exit status for a clean run. The rows show it also covers runs that report only warnings, such
// as unreached pages or text the viewer draws differently.
constexpr int CLEAN = 0;
// Exit status when at least one error line is reported. Warnings alone never lead to it.
constexpr int FAULTS = 1;
// Exit status for command-line mistakes, such as unknown options, missing paths or mixing a
// directory with files. It is also the status when the report cannot be written
// (AReportThatCannotBeWrittenFails).
constexpr int USAGE = 2;
// Equal to SKIPPED_RUN, -2. On POSIX, run_checker only yields 0 to 255 or -1, so a checker exit
// status can never match it.
constexpr int SKIPPED = SKIPPED_RUN;

// A minimal usehelp.ifo. Nearly every tree needs one, because a missing usehelp.ifo is itself
// reported as an error.
const std::string USEHELP = "Using help\nThe keys.\n";
// A two-line info page whose first line is the title line. A first line shorter than 80 characters
// draws no warning.
const std::string INFO = "Title line, passed over\nSome text.\n";
// One character over the 75-character limit for info lines. Each use therefore yields "line is 76
// characters; at most 75" at column 76, the first character past the limit.
const std::string LONG_LINE = std::string(76, 'x');

// One row of a table-driven test. It describes the files of a tree, the arguments, and the
// checker's exact output lines and status.
struct tree_case {
    std::string name;
    // Map from path to file bytes, written in the map's sorted order. A path ending in "/" makes
    // an empty directory (tree_dir::write), which is how rows get directories named like pages.
    files tree;                      // paths relative to the test directory
    std::vector<std::string> args;   // the checker runs in the test directory
    // Every standard output line, in order. Rows list them sorted by file path, then by line and
    // column, with a file's positionless warnings first. An empty vector means the checker printed
    // nothing.
    std::vector<std::string> expected;
    int status;
    // Empty means the checker runs in the tree's root. A name such as "help" runs it inside that
    // subdirectory, so relative arguments like "." are taken from there.
    std::string cwd = "";            // or in this directory of it
};

// Builds each row's tree in a fresh temporary directory and runs the real checker once. It then
// demands exact stdout lines, the exact status and an empty stderr, so a row cannot pass by
// printing its report on the wrong stream.
void check_tree_cases(const std::vector<tree_case> &cases)
{
    for (const tree_case &row : cases) {
        // Tags every failure below with the row's name, since the rows share one test.
        SCOPED_TRACE(row.name);
        // A new directory per row, removed when the loop iteration ends. Files from one row never
        // leak into the next.
        tree_dir dir;
        for (const auto &[path, bytes] : row.tree)
            dir.write(path, bytes);
        // Example: cwd "help" runs the checker in <tmp>/help. Report paths are then relative to
        // that directory, as in EachFileIsReadOnce.
        const checker_run run = run_checker(dir.path() + (row.cwd.empty() ? "" : "/" + row.cwd), row.args);
        EXPECT_EQ(row.expected, run.lines);
        EXPECT_EQ(row.status, run.status);
        // Standard error must stay empty even for rows that report faults. Faults belong to the
        // report on standard output, not to standard error.
        EXPECT_EQ("", run.errors);
    }
}

// Trees that must pass silently. Each row expects no output line at all and status 0, so even a
// warning would fail it.
TEST(Checker, CleanTrees)
{
    // Rows with "help" or "help/." as DIR exercise how a link name containing "/" is resolved from
    // DIR's parent, not from the current directory.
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
        {"pages whose names hold more than one dot",
         {{"help/contents.cts", "C:1 0\nD:Old\nL:v1.2.ifo\n"},
          {"help/v1.2.ifo", INFO},
          {"help/usehelp.ifo", USEHELP}},
         {},
         {},
         CLEAN},
    });
}

// Faults inside page files, reported as "path:line:column: error: message". The column is the
// first offending byte, counted from 1.
TEST(Checker, FaultsOfPageFiles)
{
    // The 0x1A row uses CR LF line ends. The control-character warning is at column 7 of
    // "H:Help\x1a", and the long line after it is still reported, which shows reading did not stop
    // at 0x1A.
    check_tree_cases({
        {"an info line over 75 characters, with the file line that holds it",
         {{"help/contents.cts", "C:1 0\nH:Help\n"},
          {"help/usehelp.ifo", "Using help\nfine\n" + LONG_LINE + "\n"}},
         {},
         {"help/usehelp.ifo:3:76: error: line is 76 characters; at most 75"},
         FAULTS},
        {"a byte 0x1A ends nothing: the line after it is read and checked (a Windows text stream would stop)",
         {{"help/contents.cts", "C:1 0\r\nH:Help\x1a\r\n"},
          {"help/usehelp.ifo", "Using help\r\nfine\x1a\r\n" + LONG_LINE + "\r\n"}},
         {},
         {"help/contents.cts:2:7: warning: control character 0x1a; the viewer shows it as ^Z",
          "help/usehelp.ifo:3:76: error: line is 76 characters; at most 75"},
         FAULTS},
        {"a contents grammar fault: a heading inside an entry",
         {{"help/contents.cts", "C:1 0\nD:Intro\nH:Oops\nL:intro\n"},
          {"help/intro.ifo", INFO},
          {"help/usehelp.ifo", USEHELP}},
         {},
         {"help/contents.cts:3:1: error: heading inside an entry, before its link line"},
         FAULTS},
        {"a bad page that nothing links to: its fault and a warning",
         {{"help/contents.cts", "C:1 0\nH:Help\n"},
          {"help/usehelp.ifo", USEHELP},
          {"help/stray.cts", "C:1 0\nC:2 0\n"}},
         {},
         {"help/stray.cts: warning: no link from \"contents\" reaches this page",
          "help/stray.cts:2:1: error: second header line"},
         FAULTS},
        {"every line of an info page that is too long",
         {{"help/contents.cts", "C:1 0\nH:Help\n"},
          {"help/usehelp.ifo", "Using help\n" + LONG_LINE + "\nfine\n" + std::string(120, 'y') + "\n"}},
         {},
         {"help/usehelp.ifo:2:76: error: line is 76 characters; at most 75",
          "help/usehelp.ifo:4:76: error: line is 120 characters; at most 75"},
         FAULTS},
        {"every fault of a contents page, and the links after them followed",
         {{"help/contents.cts", "C:1 0\nD:Intro\nH:Oops\nL:intro\nD:Gone\nl:gone\nD:" + std::string(70, 'd') +
                                     "\nL:usehelp.ifo\n"},
          {"help/intro.ifo", INFO},
          {"help/usehelp.ifo", USEHELP}},
         {},
         {"help/contents.cts:3:1: error: heading inside an entry, before its link line",
          "help/contents.cts:6:1: error: line starts with 'l'; expected \"#\", \"C:\", \"H:\", \"D:\", \"L:\" or an "
          "empty line",
          "help/contents.cts:6:3: error: link \"gone\": page is missing (tried help/gone.ifo, help/gone.cts)",
          "help/contents.cts:7:62: error: description is 70 characters; at most 59"},
         FAULTS},
        {"a menu without its header line is one fault at its first line",
         {{"help/contents.cts", "# The top menu\nH:Help\nD:Intro\nL:intro\n"},
          {"help/intro.ifo", INFO},
          {"help/usehelp.ifo", USEHELP}},
         {},
         {"help/contents.cts:2:1: error: heading before any \"C:\" header line; a contents page needs one first"},
         FAULTS},
    });
}

// One slip in a menu is one fault: the links after it are read and followed,
// so the pages below them are neither unreached nor unchecked.
TEST(Checker, OneSlipInATopMenuIsOneFault)
{
    // A top menu of ten parts, each a menu of ten pages: 111 pages in all.
    files tree = {{"help/usehelp.ifo", USEHELP}};
    std::string top;
    // Ten part menus, each linking ten info pages. With so many pages below the top menu, a slip
    // that stopped the checker following links would show up as many unreached-page warnings.
    for (int part = 1; part <= 10; ++part) {
        const std::string name = "part" + std::to_string(part);
        top += "D:Part " + std::to_string(part) + "\nL:" + name + "\n";
        std::string menu = "C:1 0\n";
        for (int page = 1; page <= 10; ++page) {
            // Leaf names such as "part3-7" become help/part3-7.ifo, linked without an extension.
            const std::string leaf = name + "-" + std::to_string(page);
            menu += "D:Page " + std::to_string(page) + "\nL:" + leaf + "\n";
            tree["help/" + leaf + ".ifo"] = INFO;
        }
        // Each part menu has its own header. Only the top menu ever receives a slip.
        tree["help/" + name + ".cts"] = menu;
    }
    // Each slip replaces the first occurrence of `from` with `to`. The trailing "\n" in `from`
    // keeps "D:Part 1\n" from matching "D:Part 10\n".
    const struct {
        const char *name;
        std::string from, to;  // the slip, made once in the top menu
        std::string expected;
    } slips[] = {
        {"a kind letter in lower case", "D:Part 1\n", "d:Part 1\n",
         "help/contents.cts:2:1: error: line starts with 'd'; expected \"#\", \"C:\", \"H:\", \"D:\", \"L:\" or an "
         "empty line"},
        {"a space for the colon", "L:part2\n", "L part2\n", "help/contents.cts:5:2: error: 'L' is not followed by ':'"},
        {"a heading inside an entry", "D:Part 3\n", "D:Part 3\nH:Third\n",
         "help/contents.cts:7:1: error: heading inside an entry, before its link line"},
        {"a second link", "L:part4\n", "L:part4\nL:part4\n",
         "help/contents.cts:10:1: error: link line with no description before it"},
    };
    // Each slip runs on its own copy of the tree, so the slips never accumulate.
    for (const auto &slip : slips) {
        SCOPED_TRACE(slip.name);
        files slipped = tree;
        std::string menu = "C:1 0\n" + top;
        menu.replace(menu.find(slip.from), slip.from.size(), slip.to);
        slipped["help/contents.cts"] = menu;
        // Exactly one expected line per slip, with no unreached warnings for the 110 pages below.
        // This shows the links after the slip were still read and followed.
        check_tree_cases({{slip.name, slipped, {}, {slip.expected}, FAULTS}});
    }
}

// Link resolution and the two fixed pages, contents and usehelp.ifo. A name without an extension
// tries .ifo first, then .cts, and the "tried" list in each message shows the exact paths looked
// for.
TEST(Checker, LinksAndFixedPages)
{
    // When a linked page is bad, the link line names the first faulty line of the target, as in
    // "(help/bad.ifo:2)". The page's own fault is still printed once, at its own path.
    check_tree_cases({
        {"an empty help directory: both fixed pages missing",
         {{"help/", ""}},
         {},
         {"help/contents.cts: error: page \"contents\" is missing (tried help/contents.ifo, help/contents.cts)",
          "help/usehelp.ifo: error: page \"usehelp.ifo\" is missing"},
         FAULTS},
        {"a link to a missing page names the linking file and the link's line",
         {{"help/contents.cts", "C:1 0\nH:Help\n\nD:Intro\nL:intro\nD:Defending\nD:more\nL:defend\n"},
          {"help/intro.ifo", INFO},
          {"help/usehelp.ifo", USEHELP}},
         {},
         {"help/contents.cts:8:3: error: link \"defend\": page is missing (tried help/defend.ifo, help/defend.cts)"},
         FAULTS},
        {"a link to a bad page: the link, and the page's own fault",
         {{"help/contents.cts", "C:1 0\nD:Attack\nL:attack.ifo\n"},
          {"help/attack.ifo", "Attack\n" + LONG_LINE},
          {"help/usehelp.ifo", USEHELP}},
         {},
         {"help/attack.ifo:2:76: error: line is 76 characters; at most 75",
          "help/contents.cts:3:3: error: link \"attack.ifo\": page is bad (help/attack.ifo:2)"},
         FAULTS},
        {"every link to a bad page is reported, a bad page's fault once",
         {{"help/contents.cts", "C:1 0\nD:A\nL:bad\nD:B\nL:bad.ifo\n"},
          {"help/bad.ifo", "Bad\n" + LONG_LINE},
          {"help/usehelp.ifo", USEHELP}},
         {},
         {"help/bad.ifo:2:76: error: line is 76 characters; at most 75",
          "help/contents.cts:3:3: error: link \"bad\": page is bad (help/bad.ifo:2)",
          "help/contents.cts:5:3: error: link \"bad.ifo\": page is bad (help/bad.ifo:2)"},
         FAULTS},
        {"the .ifo file comes first: a bad contents.ifo hides a good contents.cts",
         {{"help/contents.ifo", "Contents\n" + LONG_LINE},
          {"help/contents.cts", "C:1 0\nH:Help\n"},
          {"help/usehelp.ifo", USEHELP}},
         {},
         {"help/contents.cts: warning: help/contents.ifo stands beside it, so a link to this name without an "
          "extension opens that info page, never this one",
          "help/contents.ifo:2:76: error: line is 76 characters; at most 75"},
         FAULTS},
        {"a directory named like a page is a file that cannot be opened",
         {{"help/contents.cts", "C:1 0\nD:Attack\nL:attack.ifo\n"},
          {"help/attack.ifo/", ""},
          {"help/usehelp.ifo", USEHELP}},
         {},
         {"help/contents.cts:3:3: error: link \"attack.ifo\": page is missing (tried help/attack.ifo)"},
         FAULTS},
        {"names of Windows devices are files that cannot be opened: nothing waits on the console",
         {{"help/contents.cts", "C:1 0\nD:Console\nL:CON.ifo\nD:Nothing\nL:NUL\n"}, {"help/usehelp.ifo", USEHELP}},
         {},
         {"help/contents.cts:3:3: error: link \"CON.ifo\": page is missing (tried help/CON.ifo)",
          "help/contents.cts:5:3: error: link \"NUL\": page is missing (tried help/NUL.ifo, help/NUL.cts)"},
         FAULTS},
        {"an empty link name is looked for as the files .ifo and .cts",
         {{"help/contents.cts", "C:1 0\nD:Nothing\nL:\n"}, {"help/usehelp.ifo", USEHELP}},
         {},
         {"help/contents.cts:3:3: error: link \"\": page is missing (tried help/.ifo, help/.cts)"},
         FAULTS},
        {"bytes that are not printable ASCII are escaped, so no page can drive the terminal",
         {{"help/contents.cts", "C:1 0\nD:Clear the screen\nL:\x1b[2J\n"}, {"help/usehelp.ifo", USEHELP}},
         {},
         {"help/contents.cts:3:3: error: link \"\\x1b[2J\": page is missing (tried help/\\x1b[2J.ifo, "
          "help/\\x1b[2J.cts)"},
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
         {"extra/beside.cts:3:3: error: link \"gone\": page is missing (tried help/gone.ifo, help/gone.cts)"},
         FAULTS},
        {"only the page on using help missing: reported at the file looked for",
         {{"help/contents.cts", "C:1 0\nH:Help\n"}},
         {},
         {"help/usehelp.ifo: error: page \"usehelp.ifo\" is missing"},
         FAULTS},
        {"a missing page one or two slips from one that is there",
         {{"help/contents.cts", "C:1 0\nD:A\nL:defnd\nD:B\nL:atack.ifo\nD:C\nL:help/rules/dep.ifo\nD:D\nL:xyz\n"},
          {"help/defend.ifo", INFO},
          {"help/attack.ifo", INFO},
          {"help/rules/deep.ifo", INFO},
          {"help/usehelp.ifo", USEHELP}},
         {"help"},
         {"help/attack.ifo: warning: no link from \"contents\" reaches this page",
          "help/contents.cts:3:3: error: link \"defnd\": page is missing (tried help/defnd.ifo, help/defnd.cts); "
          "did you mean \"defend\"?",
          "help/contents.cts:5:3: error: link \"atack.ifo\": page is missing (tried help/atack.ifo); "
          "did you mean \"attack.ifo\"?",
          "help/contents.cts:7:3: error: link \"help/rules/dep.ifo\": page is missing (tried help/rules/dep.ifo); "
          "did you mean \"help/rules/deep.ifo\"?",
          "help/contents.cts:9:3: error: link \"xyz\": page is missing (tried help/xyz.ifo, help/xyz.cts)",
          "help/defend.ifo: warning: no link from \"contents\" reaches this page",
          "help/rules/deep.ifo: warning: no link from \"contents\" reaches this page"},
         FAULTS},
        {"blanks at either end of a link name show",
         {{"help/contents.cts", "C:1 0\nD:A\nL:intro \nD:B\nL: intro\n"},
          {"help/intro.ifo", INFO},
          {"help/usehelp.ifo", USEHELP}},
         {},
         {"help/contents.cts:3:3: error: link \"intro\\x20\": page is missing (tried help/intro .ifo, help/intro .cts); "
          "did you mean \"intro\"?",
          "help/contents.cts:5:3: error: link \"\\x20intro\": page is missing (tried help/ intro.ifo, help/ intro.cts); "
          "did you mean \"intro\"?",
          "help/intro.ifo: warning: no link from \"contents\" reaches this page"},
         FAULTS},
        {"a DIR not named help: names without \"/\" look in DIR, names with one beside it",
         {{"pages/contents.cts", "C:1 0\nD:Intro\nL:intro\nD:Here\nL:pages/intro.ifo\nD:Not here\nL:help/intro.ifo\n"},
          {"pages/intro.ifo", INFO},
          {"pages/usehelp.ifo", USEHELP}},
         {"pages"},
         {"pages/contents.cts:7:3: error: link \"help/intro.ifo\": page is missing (tried help/intro.ifo)"},
         FAULTS},
    });
}

TEST(Checker, HugePageFileIsBadAtItsLimit)
{
    // A sparse file: a comment line of a gigabyte of NUL bytes that takes no room on the disk.
    tree_dir dir;
    // The contents page links "big", so big.cts is reached and the link also reports it as bad.
    dir.write("help/contents.cts", "C:1 0\nD:Big\nL:big\n");
    dir.write("help/usehelp.ifo", USEHELP);
    dir.write("help/big.cts", "#");
    // Extends the one-byte "#" file to 1 << 30 = 1073741824 bytes with zero bytes. The expected
    // message names 1048576 (1 << 20), the checker's limit, not the file's size.
    std::filesystem::resize_file(dir.path() + "/help/big.cts", std::uintmax_t(1) << 30);
    const checker_run run = run_checker(dir.path(), {});
    EXPECT_EQ((std::vector<std::string>{"help/big.cts:1: error: file is longer than 1048576 characters",
                                        "help/contents.cts:3:3: error: link \"big\": page is bad (help/big.cts:1)"}),
              run.lines);
    EXPECT_EQ(FAULTS, run.status);
    EXPECT_EQ("", run.errors);
}

// A file reached under two spellings of its path is one page: read once,
// reported once, and reached.
TEST(Checker, EachFileIsReadOnce)
{
    // The two links reach the same file, d.ifo, by different spellings, "help/r/d.ifo" and
    // "./help/r/d.ifo". Both resolve from DIR's parent.
    const files tree = {{"help/contents.cts", "C:1 0\nD:Deep\nL:help/r/d.ifo\nD:Again\nL:./help/r/d.ifo\n"},
                        {"help/r/d.ifo", "Deep\n" + LONG_LINE + "\n"},
                        {"help/usehelp.ifo", USEHELP}};
    // Expected lines: d.ifo's fault appears once and both links call it bad. Report paths are
    // relative to the directory the checker runs in: "r/d.ifo" from inside help, "help/r/d.ifo"
    // from beside it.
    check_tree_cases({
        {"checked from inside the help directory",
         tree,
         {"."},
         {"contents.cts:3:3: error: link \"help/r/d.ifo\": page is bad (r/d.ifo:2)",
          "contents.cts:5:3: error: link \"./help/r/d.ifo\": page is bad (r/d.ifo:2)",
          "r/d.ifo:2:76: error: line is 76 characters; at most 75"},
         FAULTS,
         "help"},
        {"checked from beside it",
         tree,
         {},
         {"help/contents.cts:3:3: error: link \"help/r/d.ifo\": page is bad (help/r/d.ifo:2)",
          "help/contents.cts:5:3: error: link \"./help/r/d.ifo\": page is bad (help/r/d.ifo:2)",
          "help/r/d.ifo:2:76: error: line is 76 characters; at most 75"},
         FAULTS},
    });
}

// Warnings: pages that the viewer shows, but not as their author meant. They
// pass (status 0), and a bad page gets its faults instead.
TEST(Checker, WarnsWhereTheViewerShowsAPageOtherwise)
{
    // Top menu linking "page" without an extension, so the page file can be either page.ifo or
    // page.cts.
    const std::string top = "C:1 0\nD:The page\nL:page\n";
    // Builds a three-file tree: the fixed pages plus one page file under test with the given
    // bytes.
    auto tree = [&](const std::string &page_file, const std::string &bytes) {
        return files{{"help/contents.cts", top}, {"help/usehelp.ifo", USEHELP}, {"help/" + page_file, bytes}};
    };
    // Shared tail of every width warning. It states the visible width of 76 columns past which the
    // viewer cuts text.
    const std::string cut = "the page shows 76, so the viewer cuts it off here";
    // Worked example for the control-character row: 40 bytes of 0x01 at two columns each are 80
    // columns. 38 of them fill the 76 visible columns, so the 39th, at byte column 2 + 39 = 41
    // after "H:", is the first cut.
    check_tree_cases({
        {"tabs that carry a line past the page's last column, at the first character cut",
         tree("page.ifo", "T\n" + std::string(10, '\t') + "end\n"),
         {},
         {"help/page.ifo:2:11: warning: text is 82 columns wide as drawn (tabs to stops of 8, wide characters two "
          "each); " + cut},
         CLEAN},
        {"a tab in a description, counted from its indent", tree("page.cts", "C:1 0\nD:" + std::string(10, '\t') + "x\n"),
         {},
         {"help/page.cts:2:1: warning: description after the last link: no link line closes this entry, so the "
          "viewer draws it but can never mark it",
          "help/page.cts:2:13: warning: text is 80 columns wide as drawn (tabs to stops of 8, wide characters two "
          "each); " + cut},
         CLEAN},
        {"control characters take two columns each", tree("page.cts", "C:1 0\nH:" + std::string(40, '\x01') + "\n"),
         {},
         {"help/page.cts:2:3: warning: control character 0x01; the viewer shows it as ^A",
          "help/page.cts:2:41: warning: text is 80 columns wide as drawn (tabs to stops of 8, wide characters two "
          "each); " + cut},
         CLEAN},
        {"bytes that are not UTF-8, and an escape", tree("page.ifo", "T\nok\ncaf\xe9\n\x1b[1mbold\n\x7f\n"),
         {},
         {"help/page.ifo:3:4: warning: byte 0xe9 is not UTF-8; the viewer shows U+FFFD in its place",
          "help/page.ifo:4:1: warning: control character 0x1b; the viewer shows it as ^[",
          "help/page.ifo:5:1: warning: control character 0x7f; the viewer shows it as ^?"},
         CLEAN},
        {"a character that cannot be shown", tree("page.ifo", "T\nnext\xc2\x85line\n"),
         {},
         {"help/page.ifo:2:5: warning: U+0085 cannot be shown; the viewer shows U+FFFD in its place"},
         CLEAN},
        {"a bidirectional override", tree("page.ifo", "T\nabc\xe2\x80\xae" "def\n"),
         {},
         {"help/page.ifo:2:4: warning: U+202E changes how text shows; the viewer shows U+FFFD in its place"},
         CLEAN},
        {"UTF-8 text, wide characters and a tab within the page are no warning",
         tree("page.ifo", "T\ncaf\xc3\xa9 \xe7\x95\x8c\xe7\x95\x8c\tx\n"),
         {},
         {},
         CLEAN},
        {"a first line of 80 characters or more", tree("page.ifo", std::string(85, 'f') + "\nText\n"),
         {},
         {"help/page.ifo:1:81: warning: first line is 80 characters or more: the viewer passes over only 80, and "
          "shows the rest of the line as the first page line"},
         CLEAN},
        {"a description after the last link", tree("page.cts", "C:1 0\nD:a\nL:usehelp.ifo\nH:More\nD:b\n# c\nD:c\n"),
         {},
         {"help/page.cts:5:1: warning: description after the last link: no link line closes this entry, so the "
          "viewer draws it but can never mark it"},
         CLEAN},
        {"an info page beside a contents page of the same name",
         {{"help/contents.cts", top + "D:Menu\nL:page.cts\n"},
          {"help/usehelp.ifo", USEHELP},
          {"help/page.ifo", INFO},
          {"help/page.cts", "C:1 0\nH:Menu\n"}},
         {},
         {"help/page.cts: warning: help/page.ifo stands beside it, so a link to this name without an extension opens "
          "that info page, never this one"},
         CLEAN},
        {"a bad page gets its faults, not warnings", tree("page.ifo", "T\n\x1b[1m\n" + LONG_LINE + "\n"),
         {},
         {"help/contents.cts:3:3: error: link \"page\": page is bad (help/page.ifo:3)",
          "help/page.ifo:3:76: error: line is 76 characters; at most 75"},
         FAULTS},
    });
}

// FILE...: just those files and where their links lead, as the viewer run
// here would follow them.
TEST(Checker, ChecksJustTheNamedFiles)
{
    // stray.ifo is linked from nowhere. Naming files must not bring up unreached-page warnings for
    // it.
    const files tree = {{"help/contents.cts", "C:1 0\nD:Menu\nL:menu\n"},
                        {"help/menu.cts", "C:1 0\nD:Good\nL:good\nD:Gone\nL:gone\nD:Bad\nL:bad\n"},
                        {"help/good.ifo", INFO},
                        {"help/bad.ifo", "Bad\n" + LONG_LINE + "\n"},
                        {"help/long.ifo", "Long\n" + LONG_LINE + "\n" + LONG_LINE + "\n"},
                        {"help/stray.ifo", INFO}};
    // With FILE arguments, only the named files' own faults are printed. Their links are resolved
    // and reported missing or bad, but a target's own faults appear only if that target is named
    // too. Output stays sorted by path whatever the argument order.
    check_tree_cases({
        {"a good page alone: no warning about the pages that nothing links to", tree, {"help/good.ifo"}, {}, CLEAN},
        {"a menu: its links, not the faults of the pages they reach",
         tree,
         {"help/menu.cts"},
         {"help/menu.cts:5:3: error: link \"gone\": page is missing (tried help/gone.ifo, help/gone.cts)",
          "help/menu.cts:7:3: error: link \"bad\": page is bad (help/bad.ifo:2)"},
         FAULTS},
        {"several files, each with every fault",
         tree,
         {"help/long.ifo", "help/contents.cts", "help/bad.ifo"},
         {"help/bad.ifo:2:76: error: line is 76 characters; at most 75",
          "help/long.ifo:2:76: error: line is 76 characters; at most 75",
          "help/long.ifo:3:76: error: line is 76 characters; at most 75"},
         FAULTS},
        {"a file outside any help directory: its links look in help here",
         {{"drafts/new.cts", "C:1 0\nD:Good\nL:good\n"}, {"help/good.ifo", INFO}},
         {"drafts/new.cts"},
         {},
         CLEAN},
    });
}

// A directory that the checker cannot read hides the pages in it: that is a
// fault, not a clean tree. Root reads every directory, so as root the checker
// runs as an unprivileged user.
TEST(Checker, UnreadableDirectoryIsAFault)
{
    // A readable bad page is placed inside a directory that will be made unreadable. Its fault
    // must not appear, only the directory error.
    tree_dir dir;
    dir.write("help/contents.cts", "C:1 0\nH:Help\n");
    dir.write("help/usehelp.ifo", USEHELP);
    dir.write("help/private/bad.ifo", "Bad\n" + LONG_LINE + "\n");
    // Opens the tree to all users before private is locked, so a checker run as "nobody" can read
    // everything except that one directory.
    dir.open_to_all();
    // Removes every permission, so the checker can neither list the directory nor enter it.
    std::filesystem::permissions(dir.path() + "/help/private", std::filesystem::perms::none);
    const checker_run run = run_checker_unprivileged(dir, {});
    // Restores the owner's rights before the skip or any expectation can return. Otherwise
    // tree_dir's destructor could not remove the directory's contents.
    std::filesystem::permissions(dir.path() + "/help/private", std::filesystem::perms::owner_all);
    // Skipped on Windows, or as root when there is no "nobody" user. errors then holds the reason.
    if (run.status == SKIPPED)
        GTEST_SKIP() << run.errors;
    // The whole report is this one line. "Permission denied" is the system's text for the failed
    // read of the directory.
    EXPECT_EQ(std::vector<std::string>{"help/private: error: directory cannot be read: Permission denied"}, run.lines);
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
    // Both links lead to the FIFO: "fifo.ifo" directly, and "link" through link.ifo, the first
    // name tried for an extensionless link.
    dir.write("help/contents.cts", "C:1 0\nD:FIFO\nL:fifo.ifo\nD:Link to it\nL:link\n");
    dir.write("help/usehelp.ifo", USEHELP);
    // Named .ifo, so it looks like a page to any check based on names alone.
    const std::string fifo = dir.path() + "/help/fifo.ifo";
    ASSERT_EQ(0, mkfifo(fifo.c_str(), 0644));
    // A relative symbolic link, resolved within help, to the FIFO.
    ASSERT_EQ(0, symlink("fifo.ifo", (dir.path() + "/help/link.ifo").c_str()));
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    // Watches only opens of the FIFO. The checker's opening of it for any purpose would queue an
    // event, and mkfifo happened before the watch existed.
    ASSERT_GE(inotify_add_watch(watch, fifo.c_str(), IN_OPEN), 0);

    const checker_run run = run_checker(dir.path(), {});
    // Both are reported as missing, with the names tried. The symbolic link is judged by the file
    // it leads to.
    EXPECT_EQ((std::vector<std::string>{
                  "help/contents.cts:3:3: error: link \"fifo.ifo\": page is missing (tried help/fifo.ifo)",
                  "help/contents.cts:5:3: error: link \"link\": page is missing (tried help/link.ifo, help/link.cts)"}),
              run.lines);
    EXPECT_EQ(FAULTS, run.status);
    char events[4096];
    // A negative result means the event queue was empty, so the FIFO was never opened. A positive
    // count would mean an open event was read.
    EXPECT_LT(read(watch, events, sizeof events), 0) << "the FIFO was opened";
    close(watch);
}
#endif

// Unreached pages are found by walking DIR, subdirectories included (help/sub/deep.ifo). They are
// reported as warnings, sorted by path.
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
          "help/v1.2.cts:2:1: error: second header line",
          "help/v1.2.ifo: warning: no link from \"contents\" reaches this page"},
         FAULTS},
        {"the page on using help is reached from every contents page, linked or not",
         {{"help/contents.cts", "C:1 0\nD:Keys\nL:usehelp.ifo\n"}, {"help/usehelp.ifo", USEHELP}},
         {},
         {},
         CLEAN},
    });
}

// Each row checks only the beginning of stdout and stderr plus the exit status. Usage text and
// similar output may grow without breaking the test.
TEST(Checker, CommandLine)
{
    // README gives a file argument that exists but is no page file.
    const files tree = {{"help/contents.cts", "C:1 0\nH:Help\n"},
                        {"help/usehelp.ifo", USEHELP},
                        {"help/README", "not a page"}};
    // Messages are prefixed with argv[0]. run_checker passes CHECKER_BIN as argv[0], so expected
    // messages are built from the same string.
    const std::string program = CHECKER_BIN;
    const struct {
        std::string name;
        std::vector<std::string> args;
        int status;
        std::string out;  // what standard output starts with
        std::string err;  // what standard error starts with
        // "help" here makes "help" absent from the working directory, which triggers the message
        // telling the user where to run the checker.
        std::string cwd = "";
    } cases[] = {
        {"no argument: the directory help", {}, CLEAN, "", ""},
        {"a page file", {"help/usehelp.ifo"}, CLEAN, "", ""},
        {"--help", {"--help"}, CLEAN, "usage: ", ""},
        {"--version", {"--version"}, CLEAN, "tarvelhelp-check " TARVELHELP_VERSION "\n", ""},
        {"no help directory here: what to do", {}, USAGE, "",
         program + ": there is no directory \"help\" here. Run this where the game runs (the directory that holds "
                   "\"help\"), or name the help directory: " + program + " DIR\n",
         "help"},
        {"two directories", {"help", "help"}, USAGE, "",
         program + ": help: a directory is checked alone, not with other arguments\n"},
        {"a directory among files", {"help/usehelp.ifo", "help"}, USAGE, "",
         program + ": help: a directory is checked alone, not with other arguments\n"},
        {"an unknown option", {"-v"}, USAGE, "", program + ": unknown option -v\nusage: "},
        {"a directory that is not there", {"nothere"}, USAGE, "", program + ": nothere: no such file or directory\n"},
        {"a file that is no page", {"help/README"}, USAGE, "",
         program + ": help/README: not a page file; page files end in \".ifo\" or \".cts\"\n"},
        {"an argument is echoed escaped", {"no\x1b[31mdir"}, USAGE, "",
         program + ": no\\x1b[31mdir: no such file or directory\n"},
    };
    // Each row gets a fresh copy of the same tree.
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        tree_dir dir;
        for (const auto &[path, bytes] : tree)
            dir.write(path, bytes);
        const checker_run run = run_checker(dir.path() + (row.cwd.empty() ? "" : "/" + row.cwd), row.args);
        EXPECT_EQ(row.status, run.status);
        std::string out;
        // Rejoins the lines with "\n". A last line without a newline carries split_lines' "<no
        // line end>" marker, so a missing final line end also shows in the comparison.
        for (const std::string &line : run.lines)
            out += line + "\n";
        EXPECT_TRUE(out.starts_with(row.out)) << out;
        // An empty expected prefix means stdout must be empty. A non-empty prefix also requires
        // some output, so "" cannot match everything.
        EXPECT_EQ(row.out.empty(), out.empty()) << out;
        EXPECT_TRUE(run.errors.starts_with(row.err)) << run.errors;
        // Same rule for standard error: an empty expectation demands no error text at all.
        EXPECT_EQ(row.err.empty(), run.errors.empty()) << run.errors;
    }
}

#ifndef _WIN32  // a full device to write to is Linux's /dev/full
// Linux's /dev/full fails every write for lack of space, so nothing the checker prints to standard
// output can get through.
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
        // Standard output goes to /dev/full instead of the pipe, so run.lines stays empty. Only
        // the status and standard error carry the result.
        const checker_run run = run_checker(dir.path(), {}, run_as{}, "/dev/full");
        // Warnings alone, which pass (status 0) when they can be written, give USAGE here. A lost
        // report does not count as a pass.
        EXPECT_EQ(row.status, run.status);
        // The failure message appears exactly when there was something to write. A clean tree
        // prints nothing, so its writes never fail.
        EXPECT_EQ(row.status != CLEAN, run.errors.ends_with(": cannot write the report\n")) << run.errors;
    }
}
#endif

// The tree directory stays empty: --help must succeed without any help directory present.
TEST(Checker, HelpOptionPrintsUsageAndSucceeds)
{
    tree_dir dir;
    const checker_run run = run_checker(dir.path(), {"--help"});
    EXPECT_EQ(CLEAN, run.status);
    // ASSERT rather than EXPECT, so lines[0] is never read from an empty vector.
    ASSERT_FALSE(run.lines.empty());
    EXPECT_TRUE(run.lines[0].starts_with("usage: ")) << run.lines[0];
    EXPECT_EQ("", run.errors);
}

}  // namespace

// Unit tests of page names: the files a name opens, and the names a link may give.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "page_name.h"

using namespace tarvelhelp;

namespace {

// The files to try, in order, as "path (kind)" joined by ", "; "none" when
// the name opens nothing.
std::string dump_files(const std::vector<page_file> &files)
{
    std::string out;
    for (const page_file &file : files) {
        if (!out.empty())
            out += ", ";
        // Any kind other than page_kind::info is printed as "(contents)".
        out += file.path + (file.kind == page_kind::info ? " (info)" : " (contents)");
    }
    // "none" stands for an empty list, so a name that resolves to no files is told apart from an
    // empty path.
    return out.empty() ? "none" : out;
}

TEST(PageName, ResolvesToTheFilesToTry)
{
    // Longer than any name buffer a fixed-size build would have.
    const std::string long_name(10000, 'n');

    struct name_case {
        const char *name;
        std::string page_name;
        std::string expected;
    };
    const std::vector<name_case> cases = {
        {"no extension: info first, then contents", "intro", "help/intro.ifo (info), help/intro.cts (contents)"},
        {"info extension", "intro.ifo", "help/intro.ifo (info)"},
        {"contents extension", "intro.cts", "help/intro.cts (contents)"},
        {"another extension", "intro.txt", "none"},
        {"directory part is not prefixed", "docs/intro", "docs/intro.ifo (info), docs/intro.cts (contents)"},
        {"directory part with extension", "docs/intro.cts", "docs/intro.cts (contents)"},
        {"a dot in the directory part is the extension", "../docs/intro", "none"},
        {"a dotted directory is the extension", "docs.old/intro", "none"},
        {"extensions compare case and all", "INTRO.IFO", "none"},
        {"the empty name", "", "help/.ifo (info), help/.cts (contents)"},
        {"a name ending in a dot", "intro.", "none"},
        {"a backslash separates nothing", "docs\\intro", "help/docs\\intro.ifo (info), help/docs\\intro.cts (contents)"},
        {"absolute name unchanged", "/usr/share/tarvel/intro.ifo", "/usr/share/tarvel/intro.ifo (info)"},
        {"absolute name without extension", "/tmp/intro", "/tmp/intro.ifo (info), /tmp/intro.cts (contents)"},
        {"help/ given is not doubled", "help/intro", "help/intro.ifo (info), help/intro.cts (contents)"},
        {"several dots, last one counts", "a.b.cts", "help/a.b.cts (contents)"},
        {"an extension only", ".ifo", "help/.ifo (info)"},
        {"10,000 characters without a \"/\"", long_name,
         "help/" + long_name + ".ifo (info), help/" + long_name + ".cts (contents)"},
        {"10,000 characters with a \"/\" and an extension", "d/" + long_name + ".cts",
         "d/" + long_name + ".cts (contents)"},
    };
    // Each row names its case through SCOPED_TRACE, so a failing row shows which one it is.
    for (const name_case &row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.expected, dump_files(resolve_page_name(row.page_name)));
    }
}

// A checker puts the help directory elsewhere, and the directory that names
// with a "/" start from with it; the extension still comes from the name.
TEST(PageName, ResolvesInAnotherHelpDirectory)
{
    // help_dir takes the place of "help" for plain names. work_dir is put in front of names that
    // hold a "/", unless they are absolute.
    struct place_case {
        const char *name;
        std::string page_name;
        std::string help_dir;
        std::string work_dir;
        std::string expected;
    };
    // Dots in help_dir or work_dir never count as an extension, because only the page name is
    // searched for one. A trailing "/" on work_dir is not doubled, and an empty work_dir leaves
    // the name as given.
    const std::vector<place_case> cases = {
        {"a plain name goes into the help directory", "intro", "/t/pages", "/t",
         "/t/pages/intro.ifo (info), /t/pages/intro.cts (contents)"},
        {"a dot in the help directory is no extension", "intro.cts", "/t/v1.2/help", "/t/v1.2",
         "/t/v1.2/help/intro.cts (contents)"},
        {"a dot in the help directory, no extension in the name", "intro", "a.b", "",
         "a.b/intro.ifo (info), a.b/intro.cts (contents)"},
        {"a name with a \"/\" starts from the working directory", "help/rules/deep.ifo", "/t/pages", "/t",
         "/t/help/rules/deep.ifo (info)"},
        {"a working directory with a trailing slash", "docs/intro.ifo", "x", "/t/", "/t/docs/intro.ifo (info)"},
        {"the current directory as the working directory", "docs/intro.ifo", "x", "", "docs/intro.ifo (info)"},
        {"an absolute name stands as it is", "/usr/intro.ifo", "/t/pages", "/t", "/usr/intro.ifo (info)"},
        {"a dotted directory part is still the extension", "docs.old/intro", "/t/pages", "/t", "none"},
    };
    for (const place_case &row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.expected, dump_files(resolve_page_name(row.page_name, row.help_dir, row.work_dir)));
    }
}

// Only text after the last dot that is exactly "ifo" or "cts" gives a kind. "intro.ifo.bak",
// "intro.IFO" and "a.ifo/b" give none, and so does a name with no dot.
TEST(PageName, KindComesFromTheLastExtension)
{
    struct kind_case {
        const char *file_name;
        std::string expected;
    };
    const std::vector<kind_case> cases = {
        {"intro.ifo", "info"},     {"menu.cts", "contents"},   {"v1.2.ifo", "info"},  {".cts", "contents"},
        {"intro", "none"},         {"intro.IFO", "none"},      {"intro.ifo.bak", "none"},
        {"intro.", "none"},        {"a.ifo/b", "none"},        {"", "none"},
    };
    for (const kind_case &row : cases) {
        SCOPED_TRACE(row.file_name);
        const std::optional<page_kind> kind = find_page_kind(row.file_name);
        // Maps the optional kind to "none", "info" or "contents" so that rows compare as text.
        EXPECT_EQ(row.expected, !kind ? "none" : *kind == page_kind::info ? "info" : "contents");
    }
}

// A link passes with no dot at all, or when the text after its last dot is exactly "ifo" or "cts".
// A dot only in a directory part still counts, so "docs.old/intro" fails. Lengths differing by
// one, such as ".ifox" and ".if", fail as well.
TEST(PageName, LinkNamesMustNameAPageKind)
{
    struct link_case {
        const char *name;
        const char *link;
        bool accepted;
    };
    const std::vector<link_case> cases = {
        {"no dot at all", "combat", true},
        {"the empty name", "", true},
        {"info extension", "combat.ifo", true},
        {"contents extension", "combat.cts", true},
        {"several dots, last begins .ifo", "a.b.c.ifo", true},
        {"several dots, last begins .cts", "v1.2.cts", true},
        {"a directory and .ifo", "x/y.ifo", true},
        {"a directory and no dot", "x/y", true},
        {"a leading space is part of the name", " combat", true},
        {"another extension", "combat.txt", false},
        {"upper-case extension", "combat.IFO", false},
        {"ends in a dot", "combat.", false},
        {".ifo then more", "combat.ifo.bak", false},
        {".ifo then a dot", "combat.ifo.", false},
        {"the only dot is in a directory part", "docs.old/intro", false},
        {"a dot before a slash, .ifo before that", "a.ifo/b", false},
        {"extension longer than .ifo", "combat.ifox", false},
        {"extension shorter than .ifo", "combat.if", false},
    };
    for (const link_case &row : cases) {
        SCOPED_TRACE(row.name);
        // The link text is printed with the failure, since a leading space or trailing dot is hard
        // to see in the case name.
        EXPECT_EQ(row.accepted, is_page_name_kind_ok(row.link)) << "link name \"" << row.link << '"';
    }
}

}  // namespace

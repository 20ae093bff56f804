// The help-tree checker: every page file of a help directory read with the
// viewer's own readers, and every link followed the way the viewer follows it.
#pragma once

#include <string>
#include <vector>

namespace tarvelhelp {

struct tree_report {
    // One line per finding, "FILE:LINE:COL: error: reason" or "...: warning:
    // ..." (LINE and COL left out where no line or column is to blame),
    // ordered by file, line and column. Everything taken from the files is
    // escaped: no page can drive the terminal that shows the report.
    std::vector<std::string> lines;
    int errors = 0;    // what makes the viewer show its error page
    int warnings = 0;  // pages the viewer shows, but not as their author meant
};

// Check the help directory DIR as the viewer sees it when it runs in DIR's
// parent and DIR stands where the viewer looks for "help": a page name without
// a "/" is looked for in DIR, and one with a "/" is taken relative to DIR's
// parent (or as it stands when absolute). Reads every .ifo and .cts file under
// DIR, the fixed pages "contents" and "usehelp.ifo", and every page that a
// link reaches, each file once.
tree_report check_help_tree(const std::string &dir);

// Check just the page files FILES, each of them named with ".ifo" or ".cts",
// and where their links lead, as the viewer run in the working directory
// would follow them: the pages that the links reach are read to tell good
// from bad, but their own faults and links are not reported.
tree_report check_page_files(const std::vector<std::string> &files);

}  // namespace tarvelhelp

// The help-tree checker: every page file of a help directory read with the
// viewer's own readers, and every link followed the way the viewer follows it.
#pragma once

#include <string>
#include <vector>

namespace tarvelhelp {

struct tree_report {
    // One line per fault, "FILE:LINE: reason" ("FILE: reason" when no line of
    // a file is to blame), and one per unreached page, "FILE: warning: ...",
    // ordered by file and then by line.
    std::vector<std::string> lines;
    int faults = 0;  // the lines that are faults, not warnings
};

// Check the help directory DIR as the viewer sees it when it runs in DIR's
// parent and DIR stands where the viewer looks for "help": a page name without
// a "/" is looked for in DIR, and one with a "/" is taken relative to DIR's
// parent (or as it stands when absolute). Reads every .ifo and .cts file under
// DIR, the fixed pages "contents" and "usehelp.ifo", and every page that a
// link reaches, each file once.
tree_report check_help_tree(const std::string &dir);

}  // namespace tarvelhelp

// The help-tree checker: read each page file once with the viewer's readers,
// resolve each link with the viewer's resolver, and say what the viewer would
// show as its error page.
#include "check_tree.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string_view>
#include <system_error>
#include <unordered_map>

#include "contents_reader.h"
#include "info_reader.h"
#include "page_fault.h"
#include "page_name.h"
#include "page_stream.h"

namespace tarvelhelp {

namespace fs = std::filesystem;

namespace {

// Opens PATH with the viewer's own rule; on failure ERROR says why.
page_stream open_page_file_for_report(const std::string &path, std::string &error)
{
    page_stream stream = open_page_file(path);
    if (!stream)
        error = errno == EISDIR   ? "is a directory"
                : errno == ENODEV ? "is not a regular file"
                                  : std::strerror(errno);
    return stream;
}

struct page_record {
    std::string path;  // as the reports print it
    page_kind kind = page_kind::info;
    bool in_tree = false;  // found under DIR, so warned about when nothing reaches it
    bool reached = false;  // from "contents" or "usehelp.ifo", through links
    bool opened = false;
    std::string open_error;
    page_fault fault;
    std::vector<contents_entry> entries;  // a contents page's entries, with their links' lines
    std::vector<int> link_targets;        // the page each linked entry opens, or -1
};

struct resolution {
    int page = -1;                   // the page that the viewer would show, or -1: missing
    std::vector<std::string> tried;  // the files looked for, in order
};

struct report_line {
    std::string file;
    int line;  // 0: the file as a whole
    std::string text;
    bool warning;
};

std::string strip_trailing_slashes(std::string dir)
{
    while (dir.size() > 1 && dir.back() == '/')
        dir.pop_back();
    return dir;
}

// Where the viewer would run so that DIR is its "help": DIR's parent, or ""
// for the current directory.
std::string viewer_directory(const std::string &dir)
{
    const fs::path path(dir);
    if (path.filename() == "." || path.filename() == "..")
        return dir + "/..";
    return path.parent_path().generic_string();
}

std::string join_escaped(const std::vector<std::string> &items)
{
    std::string text;
    for (const std::string &item : items)
        text += (text.empty() ? "" : ", ") + escape_text(item);
    return text;
}

// The reasons come escaped from the readers and from the checker's own
// messages; the file name is escaped here.
std::string format_report_line(const report_line &line)
{
    std::string text = escape_text(line.file);
    if (line.line > 0)
        text += ":" + std::to_string(line.line);
    text += line.warning ? ": warning: " : ": ";
    return text + line.text;
}

struct tree_checker {
    std::string dir;     // DIR as given, without trailing slashes
    std::string parent;  // the viewer's working directory
    std::vector<page_record> pages;
    std::unordered_map<std::string, int> page_index;  // lexically normal path -> page
    std::vector<report_line> lines;

    void report(const std::string &file, int line, std::string text, bool warning = false)
    {
        lines.push_back({file, line, std::move(text), warning});
    }

    // The page held by PATH, read on first sight; every later sight of the
    // same file, under any spelling of its path, shares that reading.
    int find_page(const std::string &path, page_kind kind)
    {
        const std::string key = fs::path(path).lexically_normal().generic_string();
        if (auto found = page_index.find(key); found != page_index.end())
            return found->second;
        page_record page;
        page.path = path;
        page.kind = kind;
        if (page_stream stream = open_page_file_for_report(path, page.open_error)) {
            page.opened = true;
            if (kind == page_kind::info) {
                page.fault = read_info_page(stream.get()).fault;
            } else {
                contents_page contents = read_contents_page(stream.get());
                page.fault = std::move(contents.fault);
                page.entries = std::move(contents.entries);
            }
        }
        pages.push_back(std::move(page));
        const int index = static_cast<int>(pages.size()) - 1;
        page_index.emplace(key, index);
        return index;
    }

    // What the viewer's show_help_page(NAME) would open: the first of its
    // files that opens, as the loader tries them.
    resolution resolve(const std::string &name)
    {
        resolution result;
        for (page_file &file : resolve_page_name(name, dir, parent)) {
            const int page = find_page(file.path, file.kind);
            result.tried.push_back(std::move(file.path));
            if (pages[page].opened) {
                result.page = page;
                break;
            }
        }
        return result;
    }

    // Why following NAME brings the error page, or "" when it shows a page.
    std::string describe_target(const resolution &target) const
    {
        if (target.tried.empty())
            return "the name gives no page kind";
        if (target.page < 0)
            return "page is missing (tried " + join_escaped(target.tried) + ")";
        const page_record &page = pages[target.page];
        if (!is_good(page.fault))
            return "page is bad (" + escape_text(page.path) + ":" + std::to_string(page.fault.line) + ")";
        return "";
    }

    void scan_tree()
    {
        std::error_code error;
        std::vector<std::string> found;
        fs::recursive_directory_iterator walk(dir, fs::directory_options::skip_permission_denied, error);
        for (; !error && walk != fs::recursive_directory_iterator(); walk.increment(error)) {
            if (walk->is_regular_file(error) && find_page_kind(walk->path().filename().string()))
                found.push_back(walk->path().lexically_relative(dir).generic_string());
        }
        if (error)
            report(dir, 0, "cannot be read: " + error.message());
        // Directory order differs between file systems; reports must not.
        std::sort(found.begin(), found.end());
        for (const std::string &relative : found) {
            pages[find_page(dir + "/" + relative, *find_page_kind(relative))].in_tree = true;
        }
    }

    // Follows every link of every contents page, those that links reach
    // outside DIR included; the page list grows as new pages are read.
    void check_links()
    {
        for (std::size_t i = 0; i < pages.size(); ++i) {
            for (std::size_t k = 0; k < pages[i].entries.size(); ++k) {
                if (!has_link(pages[i].entries[k]))
                    continue;
                const std::string name = pages[i].entries[k].link;
                const int link_line = pages[i].entries[k].link_line;
                const resolution target = resolve(name);
                pages[i].link_targets.push_back(target.page);
                std::string why = describe_target(target);
                if (!why.empty())
                    report(pages[i].path, link_line, "link \"" + escape_text(name) + "\": " + why);
            }
        }
    }

    void mark_reached(int first)
    {
        std::vector<int> pending{first};
        while (!pending.empty()) {
            const int page = pending.back();
            pending.pop_back();
            if (page < 0 || pages[page].reached)
                continue;
            pages[page].reached = true;
            for (int target : pages[page].link_targets)
                pending.push_back(target);
        }
    }

    tree_report check()
    {
        scan_tree();
        std::vector<int> roots;
        for (const char *name : {CONTENTS_PAGE, USING_HELP_PAGE}) {
            const resolution target = resolve(name);
            roots.push_back(target.page);
            std::string why = describe_target(target);
            if (!why.empty())
                report(dir, 0, "page \"" + std::string(name) + "\": " + why);
        }
        check_links();
        for (int root : roots)
            mark_reached(root);

        for (const page_record &page : pages) {
            if (page.in_tree && !page.opened)
                report(page.path, 0, "cannot be opened: " + page.open_error);
            if (page.opened && !is_good(page.fault))
                report(page.path, page.fault.line, page.fault.reason);
            if (page.in_tree && page.opened && !page.reached)
                report(page.path, 0, "no link from \"contents\" reaches this page", true);
        }

        std::stable_sort(lines.begin(), lines.end(), [](const report_line &a, const report_line &b) {
            return a.file != b.file ? a.file < b.file : a.line < b.line;
        });
        tree_report result;
        for (const report_line &line : lines) {
            result.lines.push_back(format_report_line(line));
            if (!line.warning)
                ++result.faults;
        }
        return result;
    }
};

}  // namespace

tree_report check_help_tree(const std::string &dir)
{
    tree_checker checker;
    checker.dir = strip_trailing_slashes(dir);
    checker.parent = viewer_directory(checker.dir);
    return checker.check();
}

}  // namespace tarvelhelp

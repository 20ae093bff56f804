// The help-tree checker: read each page file once with the viewer's readers,
// resolve each link with the viewer's resolver, and say what the viewer would
// show as its error page; then warn where it would show a page otherwise than
// its author meant.
#include "check_tree.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <tuple>
#include <unordered_map>

#include "checker_platform.h"
#include "contents_reader.h"
#include "info_reader.h"
#include "near_names.h"
#include "page_fault.h"
#include "page_name.h"
#include "page_stream.h"
#include "page_warnings.h"

namespace tarvelhelp {

namespace fs = std::filesystem;

namespace {

constexpr int LINK_NAME_COLUMN = 3;  // after "L:"

struct page_link {
    std::string name;
    int line;
};

struct page_record {
    std::string path;  // as the reports print it: the spelling it was first met under
    page_kind kind = page_kind::info;
    bool in_tree = false;   // found under DIR, so warned about when nothing reaches it
    bool checked = false;   // its own faults, warnings and links are reported
    bool reached = false;   // from "contents" or "usehelp.ifo", through links
    bool opened = false;
    std::string open_error;
    std::vector<page_fault> faults;  // every one; the first is what the viewer acts on
    std::vector<page_warning> warnings;
    std::vector<page_link> links;    // a contents page's links, those of a bad page too
    std::vector<int> link_targets;   // the page each link opens, or -1
};

struct resolution {
    int page = -1;                   // the page that the viewer would show, or -1: missing
    std::vector<std::string> tried;  // the files looked for, in order
};

struct finding {
    std::string file;
    int line;    // 0: the file as a whole
    int column;  // 0: the line as a whole
    bool warning;
    std::string text;  // escaped already
};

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

std::string join_path(const std::string &dir, const std::string &name)
{
    if (dir.empty())
        return name;
    return dir.ends_with('/') ? dir + name : dir + "/" + name;
}

std::string join_escaped(const std::vector<std::string> &items)
{
    std::string text;
    for (const std::string &item : items)
        text += (text.empty() ? "" : ", ") + escape_text(item);
    return text;
}

// A page name quoted for a report. Blanks at either end are part of the name
// (nothing is trimmed from a link) and would not show, so they are escaped.
std::string quote_page_name(const std::string &name)
{
    std::string escaped = escape_text(name);
    std::size_t lead = 0;
    while (lead < escaped.size() && escaped[lead] == ' ')
        ++lead;
    std::size_t trail = 0;
    while (trail < escaped.size() - lead && escaped[escaped.size() - 1 - trail] == ' ')
        ++trail;
    std::string quoted = "\"";
    for (std::size_t i = 0; i < lead; ++i)
        quoted += "\\x20";
    quoted += escaped.substr(lead, escaped.size() - lead - trail);
    for (std::size_t i = 0; i < trail; ++i)
        quoted += "\\x20";
    return quoted + "\"";
}

// The file name is escaped here; the text comes escaped.
std::string format_finding(const finding &item)
{
    std::string text = escape_text(item.file);
    if (item.line > 0) {
        text += ":" + std::to_string(item.line);
        if (item.column > 0)
            text += ":" + std::to_string(item.column);
    }
    return text + (item.warning ? ": warning: " : ": error: ") + item.text;
}

struct tree_checker {
    std::string help_dir;  // where names without a "/" go; "" for the working directory
    std::string work_dir;  // where names with one start from; "" for the working directory
    std::vector<page_record> pages;
    std::unordered_map<std::string, int> by_path;  // normal path and kind -> page
    std::unordered_map<std::string, int> by_file;  // the file itself and kind -> page
    std::unordered_map<std::string, std::vector<std::string>> page_names_in;  // directory -> its page files
    std::vector<finding> findings;
    // Where relative paths start; empty (paths left relative) if it is gone.
    fs::path working_dir = [] {
        std::error_code error;
        return fs::current_path(error);
    }();

    // Every spelling of a path names the same page: "help/./a.ifo", "a.ifo"
    // seen from inside help, and a name through "..".
    std::string normal_path(const std::string &path) const
    {
        return (working_dir / path).lexically_normal().generic_string();
    }

    void report(const std::string &file, int line, int column, std::string text, bool warning = false)
    {
        findings.push_back({file, line, column, warning, std::move(text)});
    }

    void read_page(page_record &page, std::FILE *stream)
    {
        if (page.kind == page_kind::info) {
            const info_page info = read_info_page_to_end(stream);
            page.faults = info.faults;
            if (page.faults.empty())
                page.warnings = find_info_warnings(info);
            return;
        }
        const contents_page contents = read_contents_page_to_end(stream);
        page.faults = contents.faults;
        if (page.faults.empty())
            page.warnings = find_contents_warnings(contents);
        for (const contents_entry &entry : contents.entries)
            if (has_link(entry))
                page.links.push_back({entry.link, entry.link_line});
    }

    // The page held by PATH, read on first sight; every later sight of the
    // same file, under any spelling of its path, shares that reading.
    int find_page(const std::string &path, page_kind kind)
    {
        const std::string key = normal_path(path) + (kind == page_kind::info ? " info" : " contents");
        if (auto found = by_path.find(key); found != by_path.end())
            return found->second;
        page_record page;
        page.path = path;
        page.kind = kind;
        page_stream stream = open_page_file_for_report(path, page.open_error);
        if (stream) {
            if (const std::optional<std::string> identity = find_file_identity(stream.get())) {
                const std::string id = *identity + (kind == page_kind::info ? " info" : " contents");
                if (auto found = by_file.find(id); found != by_file.end()) {
                    by_path.emplace(key, found->second);
                    return found->second;
                }
                by_file.emplace(id, static_cast<int>(pages.size()));
            }
            page.opened = true;
            read_page(page, stream.get());
        }
        pages.push_back(std::move(page));
        const int index = static_cast<int>(pages.size()) - 1;
        by_path.emplace(key, index);
        return index;
    }

    // What the viewer's show_help_page(NAME) would open: the first of its
    // files that opens, as the loader tries them.
    resolution resolve(const std::string &name)
    {
        resolution result;
        for (page_file &file : resolve_page_name(name, help_dir, work_dir)) {
            const int page = find_page(file.path, file.kind);
            result.tried.push_back(std::move(file.path));
            if (pages[page].opened) {
                result.page = page;
                break;
            }
        }
        return result;
    }

    // The names of the page files in DIR, read once however many links look there.
    const std::vector<std::string> &list_page_names(const std::string &dir)
    {
        auto [place, is_new] = page_names_in.try_emplace(dir);
        if (is_new) {
            std::error_code error;
            for (fs::directory_iterator walk(dir.empty() ? "." : dir, error), end; !error && walk != end;
                 walk.increment(error)) {
                const std::string name = walk->path().filename().string();
                std::error_code ignored;
                if (find_page_kind(name) && walk->is_regular_file(ignored))
                    place->second.push_back(name);
            }
            std::sort(place->second.begin(), place->second.end());
        }
        return place->second;
    }

    // A page name that differs from the missing NAME by a slip or two, in the
    // directory where the viewer looked for it; "" when there is none.
    std::string find_near_page_name(const std::string &name, const resolution &target)
    {
        const std::size_t slash = name.rfind('/');
        const std::string prefix = slash == std::string::npos ? "" : name.substr(0, slash + 1);
        const std::string base = name.substr(prefix.size());
        const std::string &tried = target.tried.front();
        const std::size_t tried_slash = tried.rfind('/');
        const std::string dir = tried_slash == std::string::npos ? "" : tried.substr(0, tried_slash + 1);
        // A name with an extension is compared with whole file names, one
        // without with the names without theirs.
        const bool with_extension = name.find('.') != std::string::npos;
        std::vector<std::string> candidates;
        for (const std::string &file : list_page_names(dir)) {
            std::string candidate = with_extension ? file : file.substr(0, file.rfind('.'));
            if (candidates.empty() || candidates.back() != candidate)
                candidates.push_back(std::move(candidate));
        }
        const std::string near = find_near_name(base, candidates);
        return near.empty() ? "" : prefix + near;
    }

    // Why following NAME brings the error page, or "" when it shows a page.
    std::string describe_target(const std::string &name, const resolution &target)
    {
        if (target.page < 0) {
            std::string why = "page is missing (tried " + join_escaped(target.tried) + ")";
            if (std::string near = find_near_page_name(name, target); !near.empty())
                why += "; did you mean " + quote_page_name(near) + "?";
            return why;
        }
        const page_record &page = pages[target.page];
        if (!page.faults.empty())
            return "page is bad (" + escape_text(page.path) + ":" + std::to_string(page.faults.front().line) + ")";
        return "";
    }

    // Every .ifo and .cts file under DIR, in subdirectories too. A directory
    // that cannot be read is a fault: the pages in it cannot be checked.
    void scan_directory(const std::string &dir, std::vector<std::string> &found)
    {
        std::error_code error;
        std::vector<std::string> subdirectories;
        fs::directory_iterator walk(dir.empty() ? "." : dir, error);
        for (const fs::directory_iterator end; !error && walk != end; walk.increment(error)) {
            const std::string path = join_path(dir, walk->path().filename().string());
            std::error_code ignored;
            // Links to directories are not followed: they could loop.
            if (walk->is_directory(ignored) && !walk->is_symlink(ignored))
                subdirectories.push_back(path);
            else if (find_page_kind(walk->path().filename().string()) && walk->is_regular_file(ignored))
                found.push_back(path);
        }
        if (error)
            report(dir.empty() ? "." : dir, 0, 0, "directory cannot be read: " + error.message());
        for (const std::string &subdirectory : subdirectories)
            scan_directory(subdirectory, found);
    }

    void scan_tree()
    {
        std::vector<std::string> found;
        scan_directory(help_dir, found);
        // Directory order differs between file systems; which spelling of a
        // file the report uses must not.
        std::sort(found.begin(), found.end());
        for (const std::string &path : found) {
            page_record &page = pages[find_page(path, *find_page_kind(path))];
            page.in_tree = true;
            page.checked = true;
        }
    }

    // Follows every link of every checked page; in a whole tree, every page
    // that a link reaches is checked in turn, outside DIR too, and the page
    // list grows as new pages are read.
    void check_links(bool whole_tree)
    {
        for (std::size_t i = 0; i < pages.size(); ++i) {
            if (!pages[i].checked)
                continue;
            for (std::size_t k = 0; k < pages[i].links.size(); ++k) {
                const page_link link = pages[i].links[k];
                const resolution target = resolve(link.name);
                pages[i].link_targets.push_back(target.page);
                if (whole_tree && target.page >= 0)
                    pages[target.page].checked = true;
                if (std::string why = describe_target(link.name, target); !why.empty())
                    report(pages[i].path, link.line, LINK_NAME_COLUMN,
                           "link " + quote_page_name(link.name) + ": " + why);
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

    // A contents page beside an info page of the same name is never what a
    // link without an extension opens: the loader tries the info page first.
    bool warn_if_shadowed(const page_record &page)
    {
        if (page.kind != page_kind::contents || !page.path.ends_with(".cts"))
            return false;
        // A name with a "." in it always has an extension, so no link can
        // reach either page without one.
        if (fs::path(page.path).stem().string().find('.') != std::string::npos)
            return false;
        const std::string info_path = page.path.substr(0, page.path.size() - 4) + ".ifo";
        if (!open_page_file(info_path))
            return false;
        report(page.path, 0, 0,
               escape_text(info_path) +
                   " stands beside it, so a link to this name without an extension opens that info page, "
                   "never this one",
               true);
        return true;
    }

    void report_pages(bool whole_tree)
    {
        for (const page_record &page : pages) {
            if (!page.checked && !page.in_tree)
                continue;
            if (!page.opened) {
                report(page.path, 0, 0, "cannot be opened: " + page.open_error);
                continue;
            }
            for (const page_fault &fault : page.faults)
                report(page.path, fault.line, fault.column, fault.reason);
            for (const page_warning &warning : page.warnings)
                report(page.path, warning.line, warning.column, warning.text, true);
            const bool shadowed = warn_if_shadowed(page);
            if (whole_tree && page.in_tree && !page.reached && !shadowed)
                report(page.path, 0, 0, "no link from \"contents\" reaches this page", true);
        }
    }

    // A fixed page that is missing is reported against the file that was
    // looked for last; one that is bad has its own faults reported.
    int check_fixed_page(const char *name)
    {
        const resolution target = resolve(name);
        if (target.page < 0)
            report(target.tried.back(), 0, 0,
                   "page " + quote_page_name(name) + " is missing" +
                       (target.tried.size() > 1 ? " (tried " + join_escaped(target.tried) + ")" : ""));
        else
            pages[target.page].checked = true;
        return target.page;
    }

    tree_report finish()
    {
        std::stable_sort(findings.begin(), findings.end(), [](const finding &a, const finding &b) {
            return std::tie(a.file, a.line, a.column) < std::tie(b.file, b.line, b.column);
        });
        tree_report result;
        for (const finding &item : findings) {
            result.lines.push_back(format_finding(item));
            ++(item.warning ? result.warnings : result.errors);
        }
        return result;
    }
};

// DIR without what changes no file: trailing slashes, "." parts; "" for the
// working directory itself.
std::string tidy_directory(const std::string &dir)
{
    std::string tidy = fs::path(dir).lexically_normal().generic_string();
    while (tidy.size() > 1 && tidy.ends_with('/'))
        tidy.pop_back();
    return tidy == "." ? "" : tidy;
}

}  // namespace

tree_report check_help_tree(const std::string &dir)
{
    tree_checker checker;
    checker.help_dir = tidy_directory(dir);
    // Where the viewer would run so that DIR is its "help".
    checker.work_dir = tidy_directory(join_path(checker.help_dir.empty() ? "." : checker.help_dir, ".."));
    checker.scan_tree();
    const int roots[] = {checker.check_fixed_page(CONTENTS_PAGE), checker.check_fixed_page(USING_HELP_PAGE)};
    checker.check_links(true);
    for (int root : roots)
        checker.mark_reached(root);
    checker.report_pages(true);
    return checker.finish();
}

tree_report check_page_files(const std::vector<std::string> &files)
{
    tree_checker checker;
    checker.help_dir = std::string(HELP_DIRECTORY);
    for (const std::string &file : files) {
        const std::optional<page_kind> kind = find_page_kind(file);
        if (!kind) {
            checker.report(file, 0, 0, "is no page file: its name must end in \".ifo\" or \".cts\"");
            continue;
        }
        checker.pages[checker.find_page(file, *kind)].checked = true;
    }
    checker.check_links(false);
    checker.report_pages(false);
    return checker.finish();
}

}  // namespace tarvelhelp

// tarvelhelp-check: check help pages for help authors, one line per finding
// in the form "FILE:LINE:COL: error: reason".
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "check_tree.h"
#include "page_fault.h"
#include "page_name.h"

#ifndef TARVELHELP_VERSION
#error "TARVELHELP_VERSION must give the project's version"
#endif

namespace {

// Exit statuses, as make and compilers use them.
constexpr int EXIT_CLEAN = 0;
constexpr int EXIT_FAULTS = 1;
constexpr int EXIT_USAGE = 2;

// Arguments come back in messages escaped, as everything from a page file
// does: a name can hold bytes that would drive the terminal.
std::string escaped(const char *text) { return tarvelhelp::escape_text(text); }

void print_usage(std::FILE *out, const std::string &program)
{
    const std::string help_dir(tarvelhelp::HELP_DIRECTORY);
    std::fprintf(out, "usage: %s [DIR]\n", program.c_str());
    std::fprintf(out, "       %s FILE...\n", program.c_str());
    std::fprintf(out, "Checks the help pages in DIR (default \"%s\") and every page their links reach,\n",
                 help_dir.c_str());
    std::fprintf(out, "or just the page files FILE... and the links in them.\n");
    std::fprintf(out, "Prints FILE:LINE:COL: error: reason for each fault, and warnings;\n");
    std::fprintf(out, "exit status 0 when no fault was found, 1 on faults, 2 on a usage error.\n");
}

enum class file_type { missing, directory, other };

file_type find_file_type(const char *path)
{
    struct stat status;
    if (stat(path, &status) != 0)
        return errno == ENOENT || errno == ENOTDIR ? file_type::missing : file_type::other;
    return S_ISDIR(status.st_mode) ? file_type::directory : file_type::other;
}

void fail_usage(const std::string &program, const std::string &message)
{
    std::fprintf(stderr, "%s: %s\n", program.c_str(), message.c_str());
}

// Which check the arguments ask for; false (with a message) when they ask
// for none. A directory stands alone; anything else is a list of page files.
bool choose_check(const std::string &program, const std::vector<const char *> &args, std::string &dir,
                  std::vector<std::string> &files)
{
    if (args.empty()) {
        dir = tarvelhelp::HELP_DIRECTORY;
        if (find_file_type(dir.c_str()) == file_type::directory)
            return true;
        fail_usage(program, "there is no directory \"" + dir +
                                "\" here. Run this where the game runs (the directory that holds \"" + dir +
                                "\"), or name the help directory: " + program + " DIR");
        return false;
    }
    for (const char *arg : args) {
        switch (find_file_type(arg)) {
        case file_type::missing:
            fail_usage(program, escaped(arg) + ": no such file or directory");
            return false;
        case file_type::directory:
            if (args.size() > 1) {
                fail_usage(program, escaped(arg) + ": a directory is checked alone, not with other arguments");
                return false;
            }
            dir = arg;
            return true;
        case file_type::other:
            if (!tarvelhelp::find_page_kind(arg)) {
                fail_usage(program, escaped(arg) + ": not a page file; page files end in \".ifo\" or \".cts\"");
                return false;
            }
            files.emplace_back(arg);
            break;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char **argv)
{
    const std::string program = escaped(argc > 0 ? argv[0] : "tarvelhelp-check");
    std::vector<const char *> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    if (args.size() == 1 && (std::strcmp(args[0], "-h") == 0 || std::strcmp(args[0], "--help") == 0)) {
        print_usage(stdout, program);
        return std::fflush(stdout) == 0 ? EXIT_CLEAN : EXIT_USAGE;
    }
    if (args.size() == 1 && std::strcmp(args[0], "--version") == 0) {
        std::printf("tarvelhelp-check %s\n", TARVELHELP_VERSION);
        return std::fflush(stdout) == 0 ? EXIT_CLEAN : EXIT_USAGE;
    }
    // A file or directory whose name starts with "-" is still reachable as "./-name".
    for (const char *arg : args) {
        if (arg[0] == '-') {
            fail_usage(program, "unknown option " + escaped(arg));
            print_usage(stderr, program);
            return EXIT_USAGE;
        }
    }

    std::string dir;
    std::vector<std::string> files;
    if (!choose_check(program, args, dir, files))
        return EXIT_USAGE;
    const tarvelhelp::tree_report report =
        files.empty() ? tarvelhelp::check_help_tree(dir) : tarvelhelp::check_page_files(files);
    for (const std::string &line : report.lines)
        std::printf("%s\n", line.c_str());
    // A report that did not reach its reader must not pass for a clean tree.
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        fail_usage(program, "cannot write the report");
        return EXIT_USAGE;
    }
    return report.errors > 0 ? EXIT_FAULTS : EXIT_CLEAN;
}

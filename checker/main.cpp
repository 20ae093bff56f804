// tarvelhelp-check: check a help directory for help authors, one line per
// fault in the form "FILE:LINE: reason".
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "check_tree.h"
#include "page_name.h"

namespace {

// Exit statuses, as make and compilers use them.
constexpr int EXIT_CLEAN = 0;
constexpr int EXIT_FAULTS = 1;
constexpr int EXIT_USAGE = 2;

void print_usage(std::FILE *out, const char *program)
{
    std::fprintf(out, "usage: %s [DIR]\n", program);
    std::fprintf(out, "Checks the help pages in DIR (default \"%s\") and every page their links reach.\n",
                 std::string(tarvelhelp::HELP_DIRECTORY).c_str());
    std::fprintf(out, "Prints FILE:LINE: reason for each fault; exit status 0 when clean, 1 on faults.\n");
}

bool is_directory(const char *path)
{
    struct stat status;
    return stat(path, &status) == 0 && S_ISDIR(status.st_mode);
}

}  // namespace

using namespace tarvelhelp;

int main(int argc, char **argv)
{
    const char *program = argc > 0 ? argv[0] : "tarvelhelp-check";
    if (argc == 2 && (std::strcmp(argv[1], "-h") == 0 || std::strcmp(argv[1], "--help") == 0)) {
        print_usage(stdout, program);
        return EXIT_CLEAN;
    }
    // A directory whose name starts with "-" is still reachable as "./-name".
    if (argc > 2 || (argc == 2 && argv[1][0] == '-')) {
        print_usage(stderr, program);
        return EXIT_USAGE;
    }
    const std::string dir = argc == 2 ? argv[1] : std::string(HELP_DIRECTORY);
    if (!is_directory(dir.c_str())) {
        std::fprintf(stderr, "%s: %s: not a directory\n", program, dir.c_str());
        return EXIT_USAGE;
    }

    const tree_report report = check_help_tree(dir);
    for (const std::string &line : report.lines)
        std::printf("%s\n", line.c_str());
    // A report that did not reach its reader must not pass for a clean tree.
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fprintf(stderr, "%s: cannot write the report\n", program);
        return EXIT_USAGE;
    }
    return report.faults > 0 ? EXIT_FAULTS : EXIT_CLEAN;
}

// Screen tests: the GoogleTest face of terminal.h, and the fixture behind harness.h.
#include "harness.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

namespace screen {
namespace {

constexpr const char *OTHER_USER = "nobody"; // one who owns nothing of a test's files

bool is_ascii(std::string_view s)
{
    return std::all_of(s.begin(), s.end(), [](char b) { return (b & 0x80) == 0; });
}

// Returns the rows of a grid, checked against the screen's shape: a row wider or (when plain
// ASCII) narrower than the screen can never match, so it is reported at once instead of after
// the deadline.
std::optional<std::vector<std::string>> parse_checked(std::string_view grid, int cols,
                                                      std::string *error)
{
    auto rows = parse_grid(grid, error);
    if (!rows)
        return rows;
    for (size_t i = 0; i < rows->size(); ++i) {
        const std::string &r = (*rows)[i];
        size_t width = count_chars(r);
        if (width > size_t(cols) || (is_ascii(r) && width != size_t(cols))) {
            *error = "line " + std::to_string(i + 1) + " of the grid is " +
                     std::to_string(width) + " columns wide; the screen has " +
                     std::to_string(cols) + ":\n  |" + r + "|";
            return std::nullopt;
        }
    }
    return rows;
}

::testing::AssertionResult result_of(const std::string &problem)
{
    if (problem.empty())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << problem;
}

run_options with_program(run_options options)
{
    if (options.program.empty())
        options.program = TARVELHELP_BIN;
    return options;
}

// LSAN_OPTIONS with its suppressions file copied into dir, where another user can read it.
std::string lsan_options_for_other_user(const temp_dir &dir)
{
    std::string options = getenv("LSAN_OPTIONS");
    const std::string key = "suppressions=";
    size_t at = options.find(key);
    if (at == std::string::npos || (at > 0 && options[at - 1] != ':'))
        return options;
    size_t start = at + key.size();
    size_t end = std::min(options.find(':', start), options.size());
    std::string copy = dir.copy_in(options.substr(start, end - start), "bin/lsan.supp", 0644);
    return options.replace(start, end - start, copy);
}

} // namespace

session::session(const std::string &dir, const std::vector<std::string> &args,
                 const run_options &options)
    : terminal(dir, args, with_program(options))
{
}

::testing::AssertionResult session::wait_for_screen(std::string_view grid, milliseconds deadline)
{
    std::string error;
    auto expected = parse_checked(grid, cols(), &error);
    if (!expected)
        return ::testing::AssertionFailure() << error;
    if (int(expected->size()) != rows())
        return ::testing::AssertionFailure() << "the grid has " << expected->size()
                                             << " rows; the screen has " << rows();
    return result_of(terminal::wait_for_rows(0, *expected, deadline));
}

::testing::AssertionResult session::wait_for_rows(int first_row, std::string_view grid,
                                                  milliseconds deadline)
{
    std::string error;
    auto expected = parse_checked(grid, cols(), &error);
    if (!expected)
        return ::testing::AssertionFailure() << error;
    return result_of(terminal::wait_for_rows(first_row, *expected, deadline));
}

::testing::AssertionResult session::wait_for_row(int row, std::string_view text,
                                                 milliseconds deadline)
{
    size_t width = count_chars(text);
    if (width > size_t(cols()))
        return ::testing::AssertionFailure() << "the expected row is " << width
                                             << " columns wide; the screen has " << cols();
    return result_of(terminal::wait_for_rows(
        row, {std::string(text) + std::string(size_t(cols()) - width, ' ')}, deadline));
}

::testing::AssertionResult session::cells_look(const std::vector<pos> &cells, look expected) const
{
    if (cells.empty())
        return ::testing::AssertionFailure() << "no cells to look at: the check cannot fail";
    return result_of(screen().cells_problem(cells, expected));
}

session &screen_test::start(const std::vector<std::string> &args, const run_options &options)
{
    sessions.push_back(std::make_unique<session>(dir.path(), args, options));
    return *sessions.back();
}

std::string screen_test::make_unreadable_to_viewer(const std::string &rel, run_options &options)
{
    set_mode(rel, 0);
    if (geteuid() != 0) {
        if (access((dir.path() + "/" + rel).c_str(), R_OK) == 0)
            return "this user can read a file of mode 000, so no file here is unreadable";
        return "";
    }
    // Root reads any file: the viewer runs as another user, who must reach the viewer and
    // what it reads wherever the checkout lies, so they are copied into the test directory.
    const passwd *other = getpwnam(OTHER_USER);
    if (!other)
        return std::string("root reads any file, and there is no user \"") + OTHER_USER +
               "\" to run the viewer as";
    if (std::string blocked = unreachable_by_others(dir.path()); !blocked.empty())
        return "root reads any file, and other users cannot enter " + blocked +
               ", where the test directory is (TMPDIR)";
    options.program = dir.copy_in(with_program(options).program, "bin/tarvelhelp", 0755);
    if (getenv("LSAN_OPTIONS"))
        options.env.emplace_back("LSAN_OPTIONS", lsan_options_for_other_user(dir));
    options.uid = other->pw_uid;
    options.gid = other->pw_gid;
    return "";
}

} // namespace screen

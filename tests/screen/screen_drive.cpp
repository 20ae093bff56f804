// screen_drive: runs a program in a pseudo-terminal through a script of keys and the texts
// that each step must bring onto the screen, for checks that run the program under another
// tool (the leak check runs the viewer under valgrind).
//
//   screen_drive [--rows N] [--cols N] [--deadline SECONDS] SCRIPT -- PROGRAM [ARG...]
//
// The program runs in the current directory. SCRIPT holds one step a line; blank lines and
// lines that begin with '#' are passed over:
//
//   keys "jl"            send the keys (C escapes: \r \n \t \e \\ \" \xHH)
//   see "WOMBAT"         wait, up to the deadline, until the text stands on the screen
//
// A text that is on the screen already passes at once, so each one should be new to the
// screen that the keys before it bring.
// After the last step the driver waits for the program to end, and exits with its status
// (128 + the signal that ended it). A step that fails, or a program that does not end by the
// deadline, ends the driver with status 125 and the screen on standard error.
#include "terminal.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int EXIT_DRIVER_FAILED = 125; // beyond what the programs driven here exit with
constexpr int EXIT_USAGE = 2;

struct step {
    int line;     // in the script
    bool is_keys; // keys to send, or text to see
    std::string text;
};

[[noreturn]] void usage()
{
    std::cerr << "usage: screen_drive [--rows N] [--cols N] [--deadline SECONDS] SCRIPT -- "
                 "PROGRAM [ARG...]\n";
    std::exit(EXIT_USAGE);
}

// The text of a double-quoted argument with its escapes undone, or nullopt if it is not one.
std::optional<std::string> unquote(std::string_view arg)
{
    if (arg.size() < 2 || arg.front() != '"' || arg.back() != '"')
        return std::nullopt;
    arg = arg.substr(1, arg.size() - 2);
    std::string out;
    for (size_t i = 0; i < arg.size(); ++i) {
        if (arg[i] != '\\') {
            out += arg[i];
            continue;
        }
        if (++i == arg.size())
            return std::nullopt;
        switch (arg[i]) {
        case 'r': out += '\r'; break;
        case 'n': out += '\n'; break;
        case 't': out += '\t'; break;
        case 'e': out += '\x1b'; break;
        case '\\': out += '\\'; break;
        case '"': out += '"'; break;
        case 'x': {
            int high = i + 1 < arg.size() ? screen::hex_digit(arg[i + 1]) : -1;
            int low = i + 2 < arg.size() ? screen::hex_digit(arg[i + 2]) : -1;
            if (high < 0 || low < 0)
                return std::nullopt;
            out += char(high * 16 + low);
            i += 2;
            break;
        }
        default:
            return std::nullopt;
        }
    }
    return out;
}

std::vector<step> read_script(const std::string &path)
{
    std::ifstream in(path);
    if (!in)
        throw std::runtime_error(path + ": cannot be read");
    std::vector<step> steps;
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        if (line.empty() || line[0] == '#')
            continue;
        size_t space = line.find(' ');
        std::string verb = line.substr(0, space);
        std::optional<std::string> text =
            space == std::string::npos ? std::nullopt : unquote(line.substr(space + 1));
        if ((verb != "keys" && verb != "see") || !text || (verb == "see" && text->empty()))
            throw std::runtime_error(path + ":" + std::to_string(number) +
                                     ": expected keys \"...\" or see \"...\"");
        steps.push_back({number, verb == "keys", *text});
    }
    return steps;
}

// PROGRAM as a path: a name without "/" is looked for in PATH, as a shell would.
std::string find_program(const std::string &name)
{
    if (name.find('/') != std::string::npos)
        return name;
    std::istringstream dirs(getenv("PATH") ? getenv("PATH") : "/usr/bin:/bin");
    for (std::string dir; std::getline(dirs, dir, ':');) {
        std::string candidate = (dir.empty() ? "." : dir) + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    throw std::runtime_error(name + ": not found in PATH");
}

std::string shown(const std::string &text)
{
    std::string out;
    for (unsigned char c : text) {
        if (c >= ' ' && c < 127 && c != '\\') {
            out += char(c);
        } else {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02x", c);
            out += buf;
        }
    }
    return "\"" + out + "\"";
}

// Reports why the run failed, with the screen unless the reason shows it already.
int fail(screen::terminal &program, const std::string &why, bool show_screen = true)
{
    std::cerr << "screen_drive: " << why << "\n";
    if (show_screen)
        std::cerr << "screen:\n" << program.grid_text() << program.describe_state();
    return EXIT_DRIVER_FAILED;
}

} // namespace

int main(int argc, char **argv)
{
    screen::run_options options;
    screen::milliseconds deadline = screen::DEFAULT_DEADLINE;
    int i = 1;
    for (; i < argc && argv[i][0] == '-' && std::string(argv[i]) != "--"; i += 2) {
        std::string option = argv[i];
        if (i + 1 >= argc)
            usage();
        int value = std::atoi(argv[i + 1]);
        if (value <= 0)
            usage();
        if (option == "--rows")
            options.rows = value;
        else if (option == "--cols")
            options.cols = value;
        else if (option == "--deadline")
            deadline = screen::milliseconds(value * 1000);
        else
            usage();
    }
    if (i + 2 >= argc || std::string(argv[i + 1]) != "--")
        usage();
    try {
        const std::vector<step> steps = read_script(argv[i]);
        options.program = find_program(argv[i + 2]);
        std::vector<std::string> args(argv + i + 3, argv + argc);
        char cwd[4096];
        if (!getcwd(cwd, sizeof cwd))
            throw std::runtime_error("cannot tell the current directory");

        screen::terminal program(cwd, args, options);
        std::string keys;
        for (const step &s : steps) {
            if (s.is_keys) {
                if (!program.send(s.text))
                    return fail(program, "the terminal is gone; keys " + shown(s.text) +
                                             " of line " + std::to_string(s.line) + " not sent");
                keys += s.text;
                continue;
            }
            if (std::string problem = program.wait_for_text(s.text, deadline); !problem.empty())
                return fail(program,
                            "after keys " + shown(keys) + ", line " + std::to_string(s.line) +
                                ": " + problem,
                            false);
            std::cout << "keys " << shown(keys) << " -> " << s.text << std::endl;
            keys.clear();
        }
        const screen::exit_status status = program.wait_exit(deadline);
        if (!status.ended)
            return fail(program, "the program did not end after the last step");
        std::cout << "program " << screen::describe(status) << std::endl;
        return status.signal ? 128 + status.signal : status.code;
    } catch (const std::exception &e) {
        std::cerr << "screen_drive: " << e.what() << "\n";
        return EXIT_DRIVER_FAILED;
    }
}

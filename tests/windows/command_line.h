// A Windows command line built from separate arguments, for the tests that
// start Windows programs.
#pragma once

#include <string>
#include <vector>

// ARG as one argument of a command line, by the rules that the C library's
// start-up code splits a command line with: quoted when it is empty or holds
// a blank or a quote; backslashes are doubled only before a quote.
inline std::string quote_argument(const std::string &arg)
{
    if (!arg.empty() && arg.find_first_of(" \t\"") == std::string::npos)
        return arg;
    std::string quoted = "\"";
    std::size_t backslashes = 0;
    for (char c : arg) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        quoted.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
        backslashes = 0;
        quoted += c;
    }
    quoted.append(2 * backslashes, '\\');  // before the closing quote
    return quoted + "\"";
}

inline std::string make_command_line(const std::vector<std::string> &args)
{
    std::string line;
    for (const std::string &arg : args)
        line += (line.empty() ? "" : " ") + quote_argument(arg);
    return line;
}

// Checker tests: a help tree written into a fresh temporary directory, and the
// real tarvelhelp-check run in it.
#pragma once

#ifdef _WIN32
#include <windows.h>

#include "command_line.h"
#else
#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#ifndef CHECKER_BIN
#error "CHECKER_BIN must name the tarvelhelp-check binary"
#endif

// A temporary directory, removed with everything in it when the object goes.
class tree_dir {
  public:
    tree_dir()
    {
#ifdef _WIN32
        // No mkdtemp: a name of the process's own, and a new one for each tree.
        static int count = 0;
        const std::string base = (std::filesystem::temp_directory_path() /
                                  ("tarvelhelp-check-" + std::to_string(GetCurrentProcessId()) + "-"))
                                     .generic_string();
        do
            path_ = base + std::to_string(++count);
        while (!std::filesystem::create_directory(path_));
#else
        std::string pattern = (std::filesystem::temp_directory_path() / "tarvelhelp-check-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
#endif
    }
    ~tree_dir()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    tree_dir(const tree_dir &) = delete;
    tree_dir &operator=(const tree_dir &) = delete;

    const std::string &path() const { return path_; }

    // Lets every user read the tree and enter its directories, as a help
    // tree installed for a game is.
    void open_to_all() const
    {
        using std::filesystem::perms;
        std::filesystem::permissions(path_, perms::others_read | perms::others_exec, std::filesystem::perm_options::add);
        for (const auto &entry : std::filesystem::recursive_directory_iterator(path_)) {
            const perms more = entry.is_directory() ? perms::others_read | perms::others_exec : perms::others_read;
            std::filesystem::permissions(entry.path(), more, std::filesystem::perm_options::add);
        }
    }

    // Writes BYTES (any bytes) to REL, creating its directories. A REL that
    // ends in "/" makes a directory instead.
    void write(const std::string &rel, std::string_view bytes) const
    {
        const std::filesystem::path full = std::filesystem::path(path_) / rel;
        if (rel.ends_with('/')) {
            std::filesystem::create_directories(full);
            return;
        }
        std::filesystem::create_directories(full.parent_path());
        std::ofstream out(full, std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out)
            throw std::runtime_error("cannot write " + full.string());
    }

  private:
    std::string path_;
};

struct checker_run {
    std::vector<std::string> lines;  // standard output, one entry per line
    std::string errors;              // standard error, or why the run was skipped
    int status = -1;                 // exit status, -1 when it did not exit, SKIPPED_RUN
};

constexpr int SKIPPED_RUN = -2;  // the run cannot be made on this machine

#ifndef _WIN32
// Who runs the checker: this process's user, or another one.
struct run_as {
    std::string program = CHECKER_BIN;
    uid_t uid = 0;
    gid_t gid = 0;
    bool switch_user = false;
};
#endif

inline std::vector<std::string> split_lines(const std::string &text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    if (start < text.size())
        lines.push_back(text.substr(start) + "<no line end>");
    return lines;
}

#ifdef _WIN32
// A Windows program's standard output and error are text streams, which end
// each line with CR LF; those count as LF here, and any other CR stays.
inline std::string fold_line_ends(const std::string &text)
{
    std::string folded;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (text[i] != '\r' || i + 1 == text.size() || text[i + 1] != '\n')
            folded += text[i];
    return folded;
}

inline std::string read_all(HANDLE pipe)
{
    std::string text;
    char buffer[4096];
    for (DWORD n; ReadFile(pipe, buffer, sizeof buffer, &n, nullptr) && n > 0;)
        text.append(buffer, n);
    CloseHandle(pipe);
    return text;
}

// Runs the checker with ARGS in directory CWD. Standard error goes to a file,
// so that neither pipe can fill while the other is read.
inline checker_run run_checker(const std::string &cwd, const std::vector<std::string> &args)
{
    std::vector<std::string> argv{CHECKER_BIN};
    argv.insert(argv.end(), args.begin(), args.end());
    std::string command = make_command_line(argv);
    SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE out_read = nullptr;
    HANDLE out_write = nullptr;
    if (!CreatePipe(&out_read, &out_write, &inherited, 0))
        throw std::runtime_error("CreatePipe failed");
    SetHandleInformation(out_read, HANDLE_FLAG_INHERIT, 0);
    const std::string error_file = cwd + "/.checker-stderr";
    HANDLE errors = CreateFileA(error_file.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherited, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    HANDLE no_input = CreateFileA("NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (errors == INVALID_HANDLE_VALUE || no_input == INVALID_HANDLE_VALUE)
        throw std::runtime_error("cannot open the checker's standard error or input");
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = no_input;
    startup.hStdOutput = out_write;
    startup.hStdError = errors;
    PROCESS_INFORMATION process{};
    const bool started = CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, cwd.c_str(),
                                        &startup, &process);
    CloseHandle(out_write);
    CloseHandle(errors);
    CloseHandle(no_input);
    if (!started) {
        CloseHandle(out_read);
        throw std::runtime_error("cannot start " + command);
    }
    checker_run run;
    run.lines = split_lines(fold_line_ends(read_all(out_read)));
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 0;
    GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    run.status = static_cast<int>(status);
    std::ifstream errors_in(error_file, std::ios::binary);
    run.errors = fold_line_ends({std::istreambuf_iterator<char>(errors_in), std::istreambuf_iterator<char>()});
    errors_in.close();
    std::filesystem::remove(error_file);
    return run;
}
#else
inline std::string read_all(int fd)
{
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<std::size_t>(n));
    close(fd);
    return text;
}

// Runs the checker with ARGS in directory CWD. Standard error goes to a file,
// so that neither pipe can fill while the other is read; standard output to
// the file STDOUT_FILE when one is named (lines then stays empty).
inline checker_run run_checker(const std::string &cwd, const std::vector<std::string> &args,
                               const run_as &user = run_as{}, const std::string &stdout_file = "")
{
    int out[2];
    if (pipe(out) != 0)
        throw std::runtime_error("pipe failed");
    const std::string error_file = cwd + "/.checker-stderr";
    const pid_t pid = fork();
    if (pid < 0)
        throw std::runtime_error("fork failed");
    if (pid == 0) {
        std::vector<char *> argv{const_cast<char *>(CHECKER_BIN)};
        for (const std::string &arg : args)
            argv.push_back(const_cast<char *>(arg.c_str()));
        argv.push_back(nullptr);
        std::FILE *errors = std::fopen(error_file.c_str(), "w");
        std::FILE *output = stdout_file.empty() ? nullptr : std::fopen(stdout_file.c_str(), "w");
        if (chdir(cwd.c_str()) != 0 || errors == nullptr || (!stdout_file.empty() && output == nullptr))
            _exit(126);
        if (user.switch_user && (setgroups(0, nullptr) != 0 || setgid(user.gid) != 0 || setuid(user.uid) != 0))
            _exit(126);
        dup2(output ? fileno(output) : out[1], 1);
        dup2(fileno(errors), 2);
        close(out[0]);
        close(out[1]);
        execv(user.program.c_str(), argv.data());
        _exit(127);
    }
    close(out[1]);
    checker_run run;
    run.lines = split_lines(read_all(out[0]));
    int status = 0;
    waitpid(pid, &status, 0);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream errors(error_file, std::ios::binary);
    run.errors.assign(std::istreambuf_iterator<char>(errors), std::istreambuf_iterator<char>());
    std::filesystem::remove(error_file);
    return run;
}

// Runs the checker in DIR as a user without the powers of root, who may be
// refused a file or directory: this process's user, or "nobody" when that is
// root. For "nobody", the tree must be open to all (tree_dir::open_to_all),
// and a copy of the checker is put into it, out of a build directory that
// only its owner may enter.
inline checker_run run_checker_unprivileged(const tree_dir &dir, const std::vector<std::string> &args)
{
    if (geteuid() != 0)
        return run_checker(dir.path(), args);
    const passwd *nobody = getpwnam("nobody");
    if (nobody == nullptr)
        return {{}, "running as root, and there is no user \"nobody\" to run the checker as", SKIPPED_RUN};
    run_as user{dir.path() + "/.tarvelhelp-check", nobody->pw_uid, nobody->pw_gid, true};
    std::filesystem::copy_file(CHECKER_BIN, user.program);
    std::filesystem::permissions(user.program, std::filesystem::perms::owner_all | std::filesystem::perms::others_read |
                                                   std::filesystem::perms::others_exec);
    checker_run run = run_checker(dir.path(), args, user);
    std::filesystem::remove(user.program);
    return run;
}
#endif

#ifdef _WIN32
// Directories that the checker may not read are made with POSIX permissions.
inline checker_run run_checker_unprivileged(const tree_dir &, const std::vector<std::string> &)
{
    return {{}, "a directory that cannot be read is not made this way on Windows", SKIPPED_RUN};
}
#endif

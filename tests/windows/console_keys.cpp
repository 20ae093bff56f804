// For the Windows build's screen tests under wine: runs a console program in
// this console and types the keys that the test appends to a file into the
// console's input queue. Keys typed into wine's pseudo-terminal never reach a
// program that polls the console for input, as PDCurses does; key events
// written to the queue do.
//
// Usage: console_keys KEY_FILE PROGRAM [ARGUMENT...]
// Exits with PROGRAM's exit status, or 127 when it cannot be started.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "command_line.h"

namespace {

constexpr DWORD KEY_POLL_MS = 5;  // the longest a key waits in the file before it is typed
constexpr int CANNOT_START = 127;

// Types BYTE as a key press: the character, and the key that gives it.
void type_key(HANDLE input, unsigned char byte)
{
    INPUT_RECORD press{};
    press.EventType = KEY_EVENT;
    KEY_EVENT_RECORD &key = press.Event.KeyEvent;
    key.bKeyDown = TRUE;
    key.wRepeatCount = 1;
    key.uChar.UnicodeChar = byte;
    const SHORT scan = VkKeyScanW(byte);
    key.wVirtualKeyCode = scan == -1 ? 0 : LOBYTE(scan);
    key.wVirtualScanCode = static_cast<WORD>(MapVirtualKeyW(key.wVirtualKeyCode, MAPVK_VK_TO_VSC));
    if (scan != -1 && (HIBYTE(scan) & 1))
        key.dwControlKeyState = SHIFT_PRESSED;
    INPUT_RECORD release = press;
    release.Event.KeyEvent.bKeyDown = FALSE;
    const INPUT_RECORD both[] = {press, release};
    DWORD written = 0;
    WriteConsoleInputW(input, both, 2, &written);
}

// The bytes of PATH after the first DONE, or "" when there are none yet.
std::string read_new_keys(const char *path, long done)
{
    std::string keys;
    std::FILE *file = std::fopen(path, "rb");
    if (file == nullptr)
        return keys;
    if (std::fseek(file, done, SEEK_SET) == 0)
        for (int c; (c = std::getc(file)) != EOF;)
            keys += static_cast<char>(c);
    std::fclose(file);
    return keys;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s KEY_FILE PROGRAM [ARGUMENT...]\n", argv[0]);
        return CANNOT_START;
    }
    std::string command = make_command_line(std::vector<std::string>(argv + 2, argv + argc));
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    // No new console: the program shares this one, and with it its input queue.
    if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
        std::fprintf(stderr, "%s: cannot start %s (error %lu)\n", argv[0], command.c_str(), GetLastError());
        return CANNOT_START;
    }
    HANDLE input = CreateFileA("CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                               OPEN_EXISTING, 0, nullptr);
    long typed = 0;
    while (WaitForSingleObject(process.hProcess, KEY_POLL_MS) == WAIT_TIMEOUT) {
        const std::string keys = read_new_keys(argv[1], typed);
        for (char key : keys)
            type_key(input, static_cast<unsigned char>(key));
        typed += static_cast<long>(keys.size());
    }
    DWORD status = 0;
    GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return static_cast<int>(status);
}

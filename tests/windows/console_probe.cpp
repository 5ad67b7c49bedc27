// Runs a console program on this console and says what it left of the
// console's input mode, for the console tests under Wine:
//   console_probe.exe REPORT wait|wait932|eof PROGRAM [ARGUMENTS...]
// It turns echo (and line input, and Ctrl+C as a signal) on, runs PROGRAM,
// then writes to the file REPORT (a Windows path) "probe: mode back" or
// "probe: mode changed: before B, after A", and "probe: exit N" (N in
// hexadecimal). "eof" types Ctrl+Z and Enter into the console's input once
// echo is off (a terminal's Ctrl+Z does not reach a program under Wine).
// "wait932" first sets the console's code pages to 932, as on a Japanese
// Windows. The probe itself lets every Ctrl+C go by.
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

BOOL WINAPI Ignore(DWORD) { return TRUE; }

std::wstring Quoted(const wchar_t* argument) {
    std::wstring out = L"\"";
    for (const wchar_t* p = argument; *p; ++p) {
        if (*p == L'"')
            out += L'\\';
        out += *p;
    }
    return out + L"\"";
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: console_probe REPORT wait|wait932|eof PROGRAM [ARGUMENTS...]\n");
        return 2;
    }
    const wchar_t* reportPath = argv[1];
    ++argv;
    --argc;
    const bool sendEof = std::wstring(argv[1]) == L"eof";
    if (std::wstring(argv[1]) == L"wait932") {
        SetConsoleCP(932);
        SetConsoleOutputCP(932);
    }
    SetConsoleCtrlHandler(Ignore, TRUE);
    HANDLE in = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, 0, nullptr);
    DWORD before = 0;
    if (in == INVALID_HANDLE_VALUE || !GetConsoleMode(in, &before)) {
        std::fprintf(stderr, "console_probe: no console\n");
        return 2;
    }
    before |= ENABLE_ECHO_INPUT | ENABLE_LINE_INPUT | ENABLE_PROCESSED_INPUT;
    SetConsoleMode(in, before);
    GetConsoleMode(in, &before);

    std::wstring command;
    for (int i = 2; i < argc; ++i)
        command += (i > 2 ? L" " : L"") + Quoted(argv[i]);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
        std::fprintf(stderr, "console_probe: cannot start the program (error %lu)\n", GetLastError());
        return 2;
    }
    if (sendEof) {
        // Once the program reads with echo off (or has ended).
        for (;;) {
            DWORD mode = 0;
            if (WaitForSingleObject(process.hProcess, 10) == WAIT_OBJECT_0)
                break;
            if (GetConsoleMode(in, &mode) && !(mode & ENABLE_ECHO_INPUT)) {
                {
                    INPUT_RECORD keys[4] = {};
                    const struct {
                        WORD key;
                        wchar_t c;
                        DWORD state;
                    } typed[] = {{'Z', 0x1A, LEFT_CTRL_PRESSED}, {VK_RETURN, L'\r', 0}};
                    for (int k = 0; k < 4; ++k) {
                        keys[k].EventType = KEY_EVENT;
                        keys[k].Event.KeyEvent.bKeyDown = k % 2 == 0;
                        keys[k].Event.KeyEvent.wRepeatCount = 1;
                        keys[k].Event.KeyEvent.wVirtualKeyCode = typed[k / 2].key;
                        keys[k].Event.KeyEvent.uChar.UnicodeChar = typed[k / 2].c;
                        keys[k].Event.KeyEvent.dwControlKeyState = typed[k / 2].state;
                    }
                    DWORD written = 0;
                    WriteConsoleInputW(in, keys, 4, &written);
                }
                break;
            }
        }
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 0, after = 0;
    GetExitCodeProcess(process.hProcess, &status);
    GetConsoleMode(in, &after);
    // A file, as Wine's console may redraw the screen when a program ends.
    FILE* report = _wfopen(reportPath, L"w");
    if (!report)
        return 2;
    if (after == before)
        std::fprintf(report, "probe: mode back\n");
    else
        std::fprintf(report, "probe: mode changed: before %lx, after %lx\n", before, after);
    std::fprintf(report, "probe: exit %lx\n", status);
    return std::fclose(report) == 0 ? 0 : 2;
}
